/*
 * Draws and measures labels that hold a text and, after a tab, an accelerator text. Registration
 * hands both functions to FLTK, which calls them for labels of this type.
 */
#include "platform/ui/fltk/accelerator_label.h"

#include <FL/Fl.H>
#include <FL/fl_draw.H>

#include <string>

namespace {

constexpr int kAcceleratorGap = 24;  // between an item's text and its accelerator text
constexpr int kRightMargin = 4;

void drawAcceleratorLabel(const Fl_Label* label, int x, int y, int w, int h, Fl_Align align)
{
    const std::string text = label->value;
    const std::size_t tab = text.find('\t');
    fl_font(label->font, label->size);
    fl_color(label->color);
    // Without a tab, substr(0, npos) takes the whole label.
    fl_draw(text.substr(0, tab).c_str(), x, y, w, h, align);
    if (tab != std::string::npos) {
        // The final 0 turns off FLTK's "@" symbols, so the accelerator is drawn literally.
        fl_draw(text.substr(tab + 1).c_str(), x, y, w - kRightMargin, h, FL_ALIGN_RIGHT, nullptr, 0);
    }
}

void measureAcceleratorLabel(const Fl_Label* label, int& w, int& h)
{
    const std::string text = label->value;
    const std::size_t tab = text.find('\t');
    fl_font(label->font, label->size);
    // A width of 0 tells fl_measure not to wrap.
    w = 0;
    fl_measure(text.substr(0, tab).c_str(), w, h);
    if (tab != std::string::npos) {
        w += kAcceleratorGap + static_cast<int>(fl_width(text.substr(tab + 1).c_str()));
    }
}

}  // namespace

void registerAcceleratorLabel()
{
    Fl::set_labeltype(kAcceleratorLabel, drawAcceleratorLabel, measureAcceleratorLabel);
}
