// The state of Meter-kind controls: the total that means complete and the count done so far.
#include "platform/ui/window_store.h"

void SetMeterRange(HWND control, std::uint32_t total)
{
    if (Window* w = editWindow(control)) {
        w->meterTotal = total;
        noteChange(control, Change::Meter);
    }
}

void SetMeterPosition(HWND control, std::uint32_t count)
{
    if (Window* w = editWindow(control)) {
        w->meterCount = count;
        noteChange(control, Change::Meter);
    }
}
