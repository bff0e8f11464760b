#include "quillmox/ascii/file_messages.h"

#include "common/messages.h"
#include "platform/file/open_file.h"

void showCannotOpen(const char* fileName) {
    captionedFormatted(0, kTextCannotOpenFile, fileName, kTextProgramCaption, kCannotOpenStyle);
}

void showWriteError(int error) {
    OFSTRUCT record;
    record.nErrCode = dosErrorForErrno(error);
    dosErrorMessage(0, &record);
}

void showLeftAsItWas(const char* fileName) {
    messageBox(0, withArgument(kTextLeftAsItWas, fileName).c_str(), MB_ICONEXCLAMATION);
}

void showCutShort(const char* fileName) {
    messageBox(0, withArgument(kTextCutShort, fileName).c_str(), MB_ICONEXCLAMATION);
}
