// The window core services the meter control library calls in the program, kept in the test
// executable (the program keeps them through its whole window core).
#include "platform/ui/window_core.h"

extern void (*const keptMeterRange)(HWND, std::uint32_t);
extern void (*const keptMeterPosition)(HWND, std::uint32_t);
void (*const keptMeterRange)(HWND, std::uint32_t) = SetMeterRange;
void (*const keptMeterPosition)(HWND, std::uint32_t) = SetMeterPosition;
