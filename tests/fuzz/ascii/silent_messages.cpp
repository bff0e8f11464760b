// The text-file layer's messages, silenced: the fuzz targets run without a user interface.
#include "quillmox/ascii/file_messages.h"

void showCannotOpen(const char*) {}
void showWriteError(const char*, int) {}
void showLeftAsItWas(const char*) {}
void showCutShort(const char*) {}
