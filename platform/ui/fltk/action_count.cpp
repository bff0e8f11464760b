/*
 * Keeps one process-wide counter that is incremented and read, never reset.
 */
#include "platform/ui/fltk/action_count.h"

namespace {
unsigned reported = 0;
}

void countUserAction()
{
    ++reported;
}

unsigned userActionCount()
{
    return reported;
}
