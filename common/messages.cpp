#include "common/messages.h"

#include "platform/file/descriptor_io.h"
#include "platform/file/file_system.h"
#include "platform/file/open_file.h"
#include "platform/library/library.h"
#include "platform/resources/resources.h"
#include "platform/ui/window_core.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

HINSTANCE programInstance = 0;

namespace {

constexpr UINT kWarningStyle = MB_ICONEXCLAMATION;
constexpr UINT kQuestionStyle = MB_ICONEXCLAMATION | MB_YESNOCANCEL;
constexpr UINT kLibraryFailureStyle = MB_TASKMODAL | MB_ICONINFORMATION;
constexpr int kLibraryNameSize = 100;

// Fills out with the format applied to one argument; a result too long for out is cut.
template <typename Argument>
void formatInto(char* out, int size, const char* format, Argument argument) {
    std::snprintf(out, static_cast<std::size_t>(size), format, argument);
}

}  // namespace

int messageBox(HWND owner, const char* text, UINT style) {
    if (owner == 0) {
        style |= MB_TASKMODAL;
    }
    return MessageBox(owner, text, kMessageCaption, style);
}

int messageById(HWND owner, UINT textId, UINT style) {
    char text[kMessageTextSize];
    LoadString(programInstance, textId, text, sizeof text);
    return messageBox(owner, text, style);
}

int messageFormatted(HWND owner, UINT formatId, const char* argument, UINT style) {
    char format[kMessageFormatSize];
    char text[kFormattedTextSize];
    LoadString(programInstance, formatId, format, sizeof format);
    formatInto(text, sizeof text, format, argument);
    return messageBox(owner, text, style);
}

int messageFormattedNumber(HWND owner, UINT formatId, std::int32_t argument, UINT style) {
    char format[kMessageFormatSize];
    char text[kFormattedNumberSize];
    LoadString(programInstance, formatId, format, sizeof format);
    formatInto(text, sizeof text, format, static_cast<long>(argument));
    return messageBox(owner, text, style);
}

int warningMessage(HWND owner, UINT textId) { return messageById(owner, textId, kWarningStyle); }

int warningText(HWND owner, const char* text) { return messageBox(owner, text, kWarningStyle); }

int warningFormatted(HWND owner, UINT formatId, const char* argument) {
    return messageFormatted(owner, formatId, argument, kWarningStyle);
}

int warningNumber(HWND owner, UINT formatId, std::int32_t argument) {
    return messageFormattedNumber(owner, formatId, argument, kWarningStyle);
}

int askYesNoCancel(HWND owner, UINT textId) { return messageById(owner, textId, kQuestionStyle); }

int dosErrorMessage(HWND owner, const OFSTRUCT* record) {
    int code = static_cast<std::int16_t>(record->nErrCode);
    if (code < 0 || code > kLastDosErrorText) {
        code = kLastDosErrorText;
    }
    return messageById(owner, static_cast<UINT>(code), MB_OK);
}

int captionedMessage(HWND owner, UINT textId, UINT captionId, UINT style) {
    char text[kCaptionedTextSize];
    char caption[kCaptionedTextSize];
    LoadString(programInstance, textId, text, sizeof text);
    LoadString(programInstance, captionId, caption, sizeof caption);
    return MessageBox(owner, text, caption, style);
}

int captionedFormatted(HWND owner, UINT formatId, const char* argument, UINT captionId, UINT style) {
    char format[kCaptionedFormatSize];
    char text[kCaptionedFormatSize];
    char caption[kCaptionedFormatSize];
    LoadString(programInstance, formatId, format, sizeof format);
    LoadString(programInstance, captionId, caption, sizeof caption);
    formatInto(text, sizeof text, format, argument);
    return MessageBox(owner, text, caption, style);
}

int captionedResourceFormatted(HWND owner, UINT formatId, UINT argumentId, UINT captionId, UINT style) {
    char argument[kCaptionedFormatSize];
    LoadString(programInstance, argumentId, argument, sizeof argument);
    return captionedFormatted(owner, formatId, argument, captionId, style);
}

HINSTANCE loadNamedLibrary(UINT textId) {
    char name[kLibraryNameSize];
    LoadString(programInstance, textId, name, sizeof name);
    return LoadLibrary(name);
}

bool checkLibraryLoaded(HINSTANCE library, UINT nameId) {
    if (library >= kFirstLibraryHandle) {
        return false;
    }
    captionedResourceFormatted(0, kTextUnableToLoadLibrary, nameId, kTextProgramCaption, kLibraryFailureStyle);
    return true;
}

std::string resourceText(UINT textId) {
    char resource[kResourceTextSize];
    LoadString(programInstance, textId, resource, sizeof resource);
    return resource;
}

int resourceTextEquals(const char* text, UINT textId) {
    char resource[kResourceTextSize];
    LoadString(programInstance, textId, resource, sizeof resource);
    return std::strcmp(text, resource);
}

void addListText(HWND dialog, int listId, const char* text) {
    SendDlgItemMessage(dialog, listId, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
}

void addListResourceText(HWND dialog, int listId, UINT textId) {
    char text[kResourceTextSize];
    LoadString(programInstance, textId, text, sizeof text);
    addListText(dialog, listId, text);
}

std::string writeFailureText(const char* fileName, int error) {
    if (isDiskFull(error))
        return withArgument(kTextDiskFull, fileName);
    if (error == kFileChangedByAnotherProgram)
        return withArgument(kTextChangedByAnotherProgram, fileName);
    char reason[kResourceTextSize] = {};
    LoadString(programInstance, dosErrorForErrno(error), reason, sizeof reason);
    return withArgument(kTextCannotWriteFile, fileName) + " - " + reason;
}

std::string withArgument(const char* format, const std::string& argument) {
    std::string text(format);
    const std::size_t at = text.find("%s");
    if (at == std::string::npos) {
        return text;
    }
    return text.substr(0, at) + argument + text.substr(at + 2);
}

std::uint32_t fileLength(const char* fileName) {
    OFSTRUCT record;
    HFILE file = OpenFile(fileName, &record, OF_READ);
    if (file == HFILE_ERROR) {
        warningFormatted(0, kTextCannotOpenFile, fileName);
        return 0;
    }
    std::int64_t length = _llseek(file, 0, SEEK_END);
    _lclose(file);
    if (length < 0) {
        return 0;
    }
    // A length past 32 bits is reported as the largest one, never wrapped round to look empty.
    return length > UINT32_MAX ? UINT32_MAX : static_cast<std::uint32_t>(length);
}

std::uint32_t fileTime(const char* fileName) {
    OFSTRUCT record;
    HFILE file = OpenFile(fileName, &record, OF_READ);
    if (file == HFILE_ERROR) {
        return 0;
    }
    struct stat status {};
    std::uint32_t seconds = 0;
    if (descriptorStatusOf(file, status) && status.st_mtime > 0) {
        seconds = static_cast<std::uint32_t>(status.st_mtime);
    }
    _lclose(file);
    return seconds;
}
