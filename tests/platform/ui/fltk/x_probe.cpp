// For the Xvfb tests, what the X server says about windows:
//   x_probe stacking WINDOW...  for each window id (as xdotool prints them), the place of its
//                               top-level frame among the root window's children, bottom first (0),
//                               so that a window manager's frames count like bare windows; -1 for a
//                               window that is not there
//   x_probe wm                  exit 0 when a window manager has announced itself, else 1
//   x_probe dpi N               sets the desktop's Xft.dpi to N, as a desktop's settings do
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// The ancestor of a window that is a child of the root window, or None.
::Window topFrame(Display* display, ::Window window) {
    for (;;) {
        ::Window root = None;
        ::Window parent = None;
        ::Window* children = nullptr;
        unsigned int count = 0;
        if (XQueryTree(display, window, &root, &parent, &children, &count) == 0) {
            return None;
        }
        if (children != nullptr) {
            XFree(children);
        }
        if (parent == root) {
            return window;
        }
        window = parent;
    }
}

int ignoreErrors(Display*, XErrorEvent*) { return 0; }

bool windowManagerRuns(Display* display) {
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", False);
    const bool runs = XGetWindowProperty(display, DefaultRootWindow(display), check, 0, 1, False, XA_WINDOW, &type,
                                         &format, &count, &after, &data) == Success &&
                      count == 1;
    if (data != nullptr) {
        XFree(data);
    }
    return runs;
}

void printStacking(Display* display, int count, char** windows) {
    ::Window root = None;
    ::Window parent = None;
    ::Window* children = nullptr;
    unsigned int rootChildren = 0;
    XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &rootChildren);
    const std::vector<::Window> order(children, children + rootChildren);
    if (children != nullptr) {
        XFree(children);
    }
    for (int i = 0; i < count; ++i) {
        const ::Window frame = topFrame(display, static_cast<::Window>(std::strtoul(windows[i], nullptr, 0)));
        int place = -1;
        for (std::size_t k = 0; k < order.size(); ++k) {
            if (order[k] == frame) {
                place = static_cast<int>(k);
            }
        }
        std::printf("%d\n", place);
    }
}

void setDpi(Display* display, const char* dpi) {
    const std::string resources = std::string("Xft.dpi:\t") + dpi + "\n";
    XChangeProperty(display, DefaultRootWindow(display), XA_RESOURCE_MANAGER, XA_STRING, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(resources.c_str()), static_cast<int>(resources.size()));
    XSync(display, False);
}

}  // namespace

int main(int argc, char** argv) {
    const std::string command = argc > 1 ? argv[1] : "";
    if ((command != "stacking" && command != "wm" && command != "dpi") || (command == "dpi" && argc != 3)) {
        std::fprintf(stderr, "usage: x_probe stacking WINDOW... | x_probe wm | x_probe dpi N\n");
        return 2;
    }
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        std::fprintf(stderr, "x_probe: no display\n");
        return 2;
    }
    XSetErrorHandler(ignoreErrors);
    int code = 0;
    if (command == "wm") {
        code = windowManagerRuns(display) ? 0 : 1;
    } else if (command == "dpi") {
        setDpi(display, argv[2]);
    } else {
        printStacking(display, argc - 2, argv + 2);
    }
    XCloseDisplay(display);
    return code;
}
