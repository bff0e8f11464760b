// The meter control library stand-in: loading it registers the class Zorbeam, a bar showing
// count / total, set by the meter messages of window_core.h.
#include "platform/ui/window_core.h"
#include "platform/version/version_info.h"

FERNWICK_VERSION_BLOCK(1, 0, 0, 0);

namespace {

constexpr const char* kMeterClass = "Zorbeam";

HINSTANCE self = 0;

LRESULT MeterWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case kMeterSetTotal: SetMeterRange(window, static_cast<std::uint32_t>(lParam)); return 0;
    case kMeterSetCount: SetMeterPosition(window, static_cast<std::uint32_t>(lParam)); return 0;
    default: return DefWindowProc(window, message, wParam, lParam);
    }
}

__attribute__((destructor)) void unregisterClass() {
    if (self != 0) {
        UnregisterClass(kMeterClass, self);
    }
}

}  // namespace

extern "C" int LibMain(HINSTANCE instance) {
    self = instance;
    WNDCLASS windowClass{kMeterClass, MeterWindowProc, ClassKind::Meter, instance};
    return RegisterClass(&windowClass) != 0 ? 1 : 0;
}
