// How many user actions the window backend has reported to the core, so that a wait ends after one.
#pragma once

void countUserAction();
unsigned userActionCount();
