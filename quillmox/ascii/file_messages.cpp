#include "quillmox/ascii/file_messages.h"

#include "common/messages.h"

void showCannotOpen(const char* fileName) {
    captionedFormatted(0, kTextCannotOpenFile, fileName, kTextProgramCaption, kCannotOpenStyle);
}

void showWriteError(const char* fileName, int error) {
    messageBox(0, writeFailureText(fileName, error).c_str(), MB_ICONEXCLAMATION);
}

void showLeftAsItWas(const char* fileName) {
    messageBox(0, withArgument(kTextLeftAsItWas, fileName).c_str(), MB_ICONEXCLAMATION);
}

void showCutShort(const char* fileName) {
    messageBox(0, withArgument(kTextCutShort, fileName).c_str(), MB_ICONEXCLAMATION);
}
