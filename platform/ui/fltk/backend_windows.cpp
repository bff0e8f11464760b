#include "platform/ui/fltk/backend_windows.h"

#include "platform/file/file_system.h"
#include "platform/ui/fltk/display.h"
#include "platform/ui/fltk/drawn_controls.h"

#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Double_Window.H>
#include <FL/Fl_Text_Buffer.H>
#include <FL/Fl_Text_Display.H>
#include <FL/Fl_Window.H>
#include <FL/fl_draw.H>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <sstream>

namespace {

// The message box's sizes in pixels at 96 dots per inch; they grow with the display's, as its font
// does.
constexpr int kMargin = 12;
constexpr int kIconSize = 32;
constexpr int kIconFontSize = 20;
constexpr int kButtonWidth = 76;
constexpr int kButtonHeight = 26;
constexpr int kButtonGap = 8;
constexpr int kMaxTextWidth = 420;
constexpr int kLabelInsets = 8;  // what the label box keeps free inside its edges, both sides

// The sizes at this display's dots per inch.
struct BoxSizes {
    int margin = scaledPixels(kMargin);
    int icon = scaledPixels(kIconSize);
    int buttonWidth = scaledPixels(kButtonWidth);
    int buttonHeight = scaledPixels(kButtonHeight);
    int buttonGap = scaledPixels(kButtonGap);
    int labelInsets = scaledPixels(kLabelInsets);
};

// The icon of a message box, drawn: a red stop sign, a blue question mark or "i", a yellow triangle
// with "!".
class MessageIcon : public Fl_Widget {
public:
    MessageIcon(int x, int y, int size, UINT icon) : Fl_Widget(x, y, size, size), icon_(icon) {}

    void draw() override {
        const char* mark = icon_ == MB_ICONHAND          ? "X"
                           : icon_ == MB_ICONQUESTION    ? "?"
                           : icon_ == MB_ICONEXCLAMATION ? "!"
                                                         : "i";
        if (icon_ == MB_ICONEXCLAMATION) {
            fl_color(FL_YELLOW);
            fl_polygon(x() + w() / 2, y(), x() + w() - 1, y() + h() - 1, x(), y() + h() - 1);
            fl_color(FL_BLACK);
            fl_loop(x() + w() / 2, y(), x() + w() - 1, y() + h() - 1, x(), y() + h() - 1);
        } else {
            fl_color(icon_ == MB_ICONHAND ? FL_RED : FL_BLUE);
            fl_pie(x(), y(), w(), h(), 0, 360);
        }
        fl_color(icon_ == MB_ICONEXCLAMATION ? FL_BLACK : FL_WHITE);
        fl_font(FL_HELVETICA_BOLD, scaledPixels(kIconFontSize));
        fl_draw(mark, x(), y() + h() / 10, w(), h(), FL_ALIGN_CENTER);
    }

private:
    UINT icon_;
};

// The box's window: Escape and the window manager's close give the escape result, when there is one.
class MessageWindow : public Fl_Window {
public:
    MessageWindow(int w, int h, const char* caption, int escape) : Fl_Window(w, h), escape_(escape) {
        copy_label(caption);
        callback(closeChosen);
    }
    // 0 until something is chosen, which runMessageBox takes as no answer.
    int result = 0;

private:
    static void closeChosen(Fl_Widget* widget, void*) {
        auto* window = static_cast<MessageWindow*>(widget);
        // With an escape result of 0 the window stays open and a button must be pressed, since
        // this callback replaces FLTK's own, which would hide the window.
        if (window->escape_ != 0) {
            window->result = window->escape_;
            window->hide();
        }
    }
    int escape_;
};

// The result travels as an integer inside the callback's pointer argument. The cast of the
// button's window holds only for buttons placed directly in a MessageWindow.
void buttonPressed(Fl_Widget* button, void* result) {
    auto* window = static_cast<MessageWindow*>(button->window());
    window->result = static_cast<int>(reinterpret_cast<std::intptr_t>(result));
    window->hide();
}

}  // namespace

const char* buttonText(int result) {
    switch (result) {
    case IDCANCEL: return "Cancel";
    case IDABORT: return "&Abort";
    case IDRETRY: return "&Retry";
    case IDIGNORE: return "&Ignore";
    case IDYES: return "&Yes";
    case IDNO: return "&No";
    default: return "OK";
    }
}

int runMessageBox(const std::string& text, const std::string& caption, UINT style, Fl_Window* owner) {
    const std::string label = fltkLabel(text);
    const UINT icon = style & MB_ICONMASK;
    const std::vector<int> buttons = messageButtons(style);

    const BoxSizes sizes;
    const int iconW = icon != 0 ? sizes.icon + sizes.margin : 0;
    // The text is broken into lines no wider than the box may be on this screen.
    fl_font(kDialogFont, dialogFontSize());
    int textW = std::min(scaledPixels(kMaxTextWidth), Fl::w() - iconW - 2 * sizes.margin - sizes.labelInsets);
    int textH = 0;
    fl_measure(label.c_str(), textW, textH, 0);
    // The box draws its label a few pixels in from its edges; room for them keeps the measured lines
    // from wrapping again.
    textW = std::max(textW, 1) + sizes.labelInsets;
    const int buttonsW = static_cast<int>(buttons.size()) * (sizes.buttonWidth + sizes.buttonGap) - sizes.buttonGap;
    const int width = std::max(iconW + textW, buttonsW) + 2 * sizes.margin;
    const int bodyH = std::max(textH, icon != 0 ? sizes.icon : 0);
    const int height = sizes.margin + bodyH + sizes.margin + sizes.buttonHeight + sizes.margin;

    MessageWindow window(width, height, caption.c_str(), escapeResult(style));
    if (icon != 0) {
        new MessageIcon(sizes.margin, sizes.margin, sizes.icon, icon);
    }
    auto* message = new Fl_Box(sizes.margin + iconW, sizes.margin, textW, bodyH);
    message->copy_label(label.c_str());
    message->align(FL_ALIGN_LEFT | FL_ALIGN_INSIDE | FL_ALIGN_WRAP);
    message->labelfont(kDialogFont);
    message->labelsize(dialogFontSize());
    int buttonX = (width - buttonsW) / 2;
    Fl_Button* first = nullptr;
    for (int result : buttons) {
        auto* button = new PushButton(buttonX, height - sizes.margin - sizes.buttonHeight, sizes.buttonWidth,
                                      sizes.buttonHeight, first == nullptr);
        button->label(buttonText(result));
        button->labelfont(kDialogFont);
        button->labelsize(dialogFontSize());
        button->callback(buttonPressed, reinterpret_cast<void*>(static_cast<std::intptr_t>(result)));
        if (first == nullptr) {
            first = button;
        }
        buttonX += sizes.buttonWidth + sizes.buttonGap;
    }
    first->shortcut(FL_Enter);
    window.end();
    window.set_modal();
    window.position(std::max(0, (Fl::w() - width) / 2), std::max(0, (Fl::h() - height) / 2));
    window.show();
    keepAbove(window, owner);
    giveKeyboard(window);
    first->take_focus();
    while (window.shown()) {
        Fl::wait();
    }
    return window.result != 0 ? window.result : buttons.front();
}

// ---- the help window ----

namespace {

// The window's size in pixels at 96 dots per inch.
constexpr int kHelpWidth = 520;
constexpr int kHelpHeight = 400;
constexpr const char* kHelpCaption = "Help";

// The view is created while the window is FLTK's current group and so becomes its child; end()
// closes the group. As the resizable widget, the view grows and shrinks with the window.
struct HelpWindow {
    HelpWindow() : window(scaledPixels(kHelpWidth), scaledPixels(kHelpHeight), kHelpCaption) {
        view = new Fl_Text_Display(0, 0, window.w(), window.h());
        view->buffer(&text);
        view->textfont(kDialogFont);
        view->textsize(dialogFontSize());
        // Lines are broken between words at the window's edge, and again when it is resized.
        view->wrap_mode(Fl_Text_Display::WRAP_AT_BOUNDS, 0);
        window.end();
        window.resizable(view);
    }
    // Detaches the view while both it and the buffer are alive, so the buffer keeps no callbacks
    // into a deleted view.
    ~HelpWindow() { view->buffer(nullptr); }

    Fl_Text_Buffer text;  // outlives the view, which the window deletes after this destructor
    Fl_Double_Window window;
    Fl_Text_Display* view;
};

// Holds null until showHelpWindow fills it, so closing help that was never opened does nothing.
std::unique_ptr<HelpWindow>& helpWindow() {
    static std::unique_ptr<HelpWindow> window;
    return window;
}

}  // namespace

void showHelpWindow(const std::string& path) {
    std::unique_ptr<HelpWindow>& help = helpWindow();
    if (!help) {
        help = std::make_unique<HelpWindow>();
    }
    std::string contents;
    if (!readWholeFile(path, contents))
        contents = "The help file " + path + " cannot be read.\n";
    help->text.text(contents.c_str());
    help->window.copy_label((std::string(kHelpCaption) + " - " + path).c_str());
    help->window.show();
}

void closeHelpWindow() {
    if (helpWindow()) {
        helpWindow()->window.hide();
    }
}
