#include "platform/ui/fltk/help_window.h"

#include "platform/ui/fltk/display_metrics.h"

#include <FL/Fl_Double_Window.H>
#include <FL/Fl_Text_Buffer.H>
#include <FL/Fl_Text_Display.H>

#include <fstream>
#include <memory>
#include <sstream>

namespace {

// The window's size in pixels at 96 dots per inch.
constexpr int kHelpWidth = 520;
constexpr int kHelpHeight = 400;
constexpr const char* kHelpCaption = "Help";

struct HelpWindow {
    HelpWindow() : window(scaledPixels(kHelpWidth), scaledPixels(kHelpHeight), kHelpCaption)
    {
        view = new Fl_Text_Display(0, 0, window.w(), window.h());
        view->buffer(&text);
        view->textfont(kDialogFont);
        view->textsize(dialogFontSize());
        // Lines are broken between words at the window's edge, and again when it is resized.
        view->wrap_mode(Fl_Text_Display::WRAP_AT_BOUNDS, 0);
        window.end();
        window.resizable(view);
    }
    ~HelpWindow() { view->buffer(nullptr); }

    Fl_Text_Buffer text;  // outlives the view, which the window deletes after this destructor
    Fl_Double_Window window;
    Fl_Text_Display* view;
};

std::unique_ptr<HelpWindow>& helpWindow()
{
    static std::unique_ptr<HelpWindow> window;
    return window;
}

}  // namespace

void showHelpWindow(const std::string& path)
{
    std::unique_ptr<HelpWindow>& help = helpWindow();
    if (!help) {
        help = std::make_unique<HelpWindow>();
    }
    std::ifstream file(path, std::ios::binary);
    std::ostringstream contents;
    if (file) {
        contents << file.rdbuf();
    } else {
        contents << "The help file " << path << " cannot be read.\n";
    }
    help->text.text(contents.str().c_str());
    help->window.copy_label((std::string(kHelpCaption) + " - " + path).c_str());
    help->window.show();
}

void closeHelpWindow()
{
    if (helpWindow()) {
        helpWindow()->window.hide();
    }
}
