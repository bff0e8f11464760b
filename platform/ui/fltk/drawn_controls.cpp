#include "platform/ui/fltk/drawn_controls.h"

#include <FL/Fl.H>
#include <FL/fl_draw.H>

#include <algorithm>
#include <string>

PushButton::PushButton(int x, int y, int w, int h, bool isDefault) : Fl_Button(x, y, w, h), isDefault_(isDefault) {}

void PushButton::draw() {
    Fl_Button::draw();
    if (isDefault_) {
        fl_color(active_r() ? FL_BLACK : fl_inactive(FL_BLACK));
        fl_rect(x(), y(), w(), h());
    }
}

GroupBox::GroupBox(int x, int y, int w, int h) : Fl_Box(x, y, w, h) { box(FL_NO_BOX); }

void GroupBox::draw() {
    fl_font(labelfont(), labelsize());
    const int textHeight = fl_height();
    const int lineY = y() + textHeight / 2;
    fl_draw_box(FL_ENGRAVED_FRAME, x(), lineY, w(), std::max(h() - textHeight / 2, 4), color());
    if (label() == nullptr || *label() == '\0') {
        return;
    }
    int textWidth = 0;
    int measuredHeight = 0;
    fl_measure(label(), textWidth, measuredHeight, 0);
    const int textX = x() + 6;
    fl_color(color());
    fl_rectf(textX, y(), std::min(textWidth + 4, w() - 8), textHeight);
    fl_color(active_r() ? labelcolor() : fl_inactive(labelcolor()));
    fl_draw(label(), textX + 2, y(), w() - 12, textHeight, FL_ALIGN_LEFT | FL_ALIGN_CLIP, nullptr, 0);
}

namespace {

// How long a line of a shortened name's tooltip grows before it is broken at a slash.
constexpr std::size_t kTooltipLineWidth = 48;

}  // namespace

StaticText::StaticText(int x, int y, int w, int h, bool mnemonic, bool shortened)
    : Fl_Box(x, y, w, h), shortened_(shortened) {
    box(FL_NO_BOX);
    if (mnemonic) {
        set_flag(SHORTCUT_LABEL);
    }
}

void StaticText::draw() {
    draw_box();
    if (!shortened_ || label() == nullptr) {
        draw_label(x(), y(), w(), h(), align());
        return;
    }
    fl_font(labelfont(), labelsize());
    const std::string whole = label();
    const std::string shown = shortenedInTheMiddle(
        whole, w(), [](const std::string& text) { return static_cast<int>(fl_width(text.c_str())); });
    const std::string hover = shown == whole ? std::string() : brokenAfterSlashes(whole, kTooltipLineWidth);
    if (hover.empty() != (tooltip() == nullptr) || (!hover.empty() && hover != tooltip())) {
        copy_tooltip(hover.empty() ? nullptr : hover.c_str());
    }
    fl_color(active_r() ? labelcolor() : fl_inactive(labelcolor()));
    const Fl_Align oneLine = (align() & ~FL_ALIGN_WRAP) | FL_ALIGN_INSIDE | FL_ALIGN_CLIP;
    fl_draw(shown.c_str(), x(), y(), w(), h(), oneLine, nullptr, 0);
}

std::string brokenAfterSlashes(const std::string& text, std::size_t width) {
    std::string lines;
    std::size_t line = 0;
    for (const char c : text) {
        lines += c;
        ++line;
        if (c == '/' && line >= width) {
            lines += '\n';
            line = 0;
        }
    }
    return lines;
}

namespace {

constexpr const char* kShortening = "...";

bool continuesCharacter(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

}  // namespace

std::string shortenedInTheMiddle(const std::string& text, int room,
                                 const std::function<int(const std::string&)>& widthOf) {
    if (widthOf(text) <= room) {
        return text;
    }
    // The most characters that fit, a third of them from the start and the rest from the end.
    const auto shortenedTo = [&text](std::size_t kept) {
        std::size_t head = kept / 3;
        std::size_t tail = text.size() - (kept - head);
        while (head > 0 && continuesCharacter(text[head])) {
            --head;
        }
        while (tail < text.size() && continuesCharacter(text[tail])) {
            ++tail;
        }
        return text.substr(0, head) + kShortening + text.substr(tail);
    };
    std::string best = kShortening;
    std::size_t fits = 0;
    std::size_t fitsNot = text.size();
    while (fitsNot - fits > 1) {
        const std::size_t kept = (fits + fitsNot) / 2;
        std::string candidate = shortenedTo(kept);
        if (widthOf(candidate) <= room) {
            fits = kept;
            best = std::move(candidate);
        } else {
            fitsNot = kept;
        }
    }
    return best;
}

MeterBar::MeterBar(int x, int y, int w, int h) : Fl_Widget(x, y, w, h) {
    box(FL_DOWN_BOX);
    color(FL_WHITE);
    selection_color(FL_DARK_BLUE);
}

int meterFill(std::uint32_t count, std::uint32_t total, int width) {
    if (count == 0 || width <= 0) {
        return 0;
    }
    if (total == 0 || count >= total) {
        return width;
    }
    return static_cast<int>(static_cast<std::uint64_t>(width) * count / total);
}

void MeterBar::setCounts(std::uint32_t count, std::uint32_t total) {
    if (count != count_ || total != total_) {
        count_ = count;
        total_ = total;
        redraw();
    }
}

void MeterBar::draw() {
    draw_box();
    const int innerX = x() + Fl::box_dx(box());
    const int innerY = y() + Fl::box_dy(box());
    const int innerW = w() - Fl::box_dw(box());
    const int innerH = h() - Fl::box_dh(box());
    const int fill = meterFill(count_, total_, innerW);
    const std::string text = std::to_string(count_) + " / " + std::to_string(total_);
    fl_font(kDialogFont, dialogFontSize());
    // The text in the bar's colour over the empty part, in the background's over the filled part.
    fl_color(selection_color());
    fl_rectf(innerX, innerY, fill, innerH);
    fl_push_clip(innerX + fill, innerY, innerW - fill, innerH);
    fl_color(selection_color());
    fl_draw(text.c_str(), innerX, innerY, innerW, innerH, FL_ALIGN_CENTER);
    fl_pop_clip();
    fl_push_clip(innerX, innerY, fill, innerH);
    fl_color(color());
    fl_draw(text.c_str(), innerX, innerY, innerW, innerH, FL_ALIGN_CENTER);
    fl_pop_clip();
}

// ---- texts as FLTK shows them ----

std::string withoutCarriageReturns(const std::string& text) {
    std::string lines;
    lines.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
            continue;
        }
        lines += text[i];
    }
    return lines;
}

std::string fltkLabel(const std::string& text) {
    std::string label;
    for (char c : withoutCarriageReturns(text)) {
        if (c == '@') {
            label += c;
        }
        label += c;
    }
    return label;
}

// ---- the accelerator label ----

namespace {

constexpr int kAcceleratorGap = 24;  // between an item's text and its accelerator text
constexpr int kRightMargin = 4;

void drawAcceleratorLabel(const Fl_Label* label, int x, int y, int w, int h, Fl_Align align) {
    const std::string text = label->value;
    const std::size_t tab = text.find('\t');
    fl_font(label->font, label->size);
    fl_color(label->color);
    fl_draw(text.substr(0, tab).c_str(), x, y, w, h, align);
    if (tab != std::string::npos) {
        fl_draw(text.substr(tab + 1).c_str(), x, y, w - kRightMargin, h, FL_ALIGN_RIGHT, nullptr, 0);
    }
}

void measureAcceleratorLabel(const Fl_Label* label, int& w, int& h) {
    const std::string text = label->value;
    const std::size_t tab = text.find('\t');
    fl_font(label->font, label->size);
    w = 0;
    fl_measure(text.substr(0, tab).c_str(), w, h);
    if (tab != std::string::npos) {
        w += kAcceleratorGap + static_cast<int>(fl_width(text.substr(tab + 1).c_str()));
    }
}

}  // namespace

void registerAcceleratorLabel() { Fl::set_labeltype(kAcceleratorLabel, drawAcceleratorLabel, measureAcceleratorLabel); }
