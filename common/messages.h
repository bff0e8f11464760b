// Message texts and message boxes shared by both programs, and the two file probes that report
// through them.
//
// Texts come from the program's string table by id. The plain routines show their text under the
// family caption; the captioned routines take their caption from the string table too. Every routine
// returns the code of the button pressed (IDOK, IDCANCEL, IDYES, IDNO). A formatted text that would
// not fit its buffer is cut at the buffer's end.
#pragma once

#include "platform/file/open_file.h"
#include "platform/win/win_types.h"

#include <cstdint>
#include <string>

constexpr const char* kMessageCaption = "Fernwick For Windows!";

// Buffer sizes, terminator included.
constexpr int kMessageTextSize = 100;      // a text loaded by id
constexpr int kMessageFormatSize = 100;    // a format loaded by id
constexpr int kFormattedTextSize = 200;    // formatted with one text
constexpr int kFormattedNumberSize = 130;  // formatted with one number
constexpr int kCaptionedTextSize = 200;    // captionedMessage's text and caption
constexpr int kCaptionedFormatSize = 250;  // the two captioned formatting forms
constexpr int kResourceTextSize = 200;     // texts compared with or added to list boxes

// The DOS error text used for codes outside 0 to 88.
constexpr int kLastDosErrorText = 88;

// The program's instance handle, kept at start for loading resources and creating dialogs.
extern HINSTANCE programInstance;

int messageBox(HWND owner, const char* text, UINT style);
int messageById(HWND owner, UINT textId, UINT style);
int messageFormatted(HWND owner, UINT formatId, const char* argument, UINT style);
int messageFormattedNumber(HWND owner, UINT formatId, std::int32_t argument, UINT style);

int warningMessage(HWND owner, UINT textId);
int warningText(HWND owner, const char* text);
int warningFormatted(HWND owner, UINT formatId, const char* argument);
int warningNumber(HWND owner, UINT formatId, std::int32_t argument);
int askYesNoCancel(HWND owner, UINT textId);
int dosErrorMessage(HWND owner, const OFSTRUCT* record);

int captionedMessage(HWND owner, UINT textId, UINT captionId, UINT style);
int captionedFormatted(HWND owner, UINT formatId, const char* argument, UINT captionId, UINT style);
int captionedResourceFormatted(HWND owner, UINT formatId, UINT argumentId, UINT captionId, UINT style);

// Loads the library whose file name is string textId; the handle (below 32 is a failure).
HINSTANCE loadNamedLibrary(UINT textId);
// True when the load failed; then shows "Unable to Load Library: %s." with the library's name.
bool checkLibraryLoaded(HINSTANCE library, UINT nameId);

// The program's string textId, up to kResourceTextSize - 1 characters (empty for an id without
// text).
std::string resourceText(UINT textId);
// 0 when text equals string textId (case-sensitive), nonzero otherwise.
int resourceTextEquals(const char* text, UINT textId);
void addListText(HWND dialog, int listId, const char* text);
void addListResourceText(HWND dialog, int listId, UINT textId);

// A write of a file that failed, in words naming the file: kTextDiskFull for a full disk (or a full
// quota), kTextChangedByAnotherProgram for a file another program changed, else
// kTextCannotWriteFile, " - " and the DOS error text of the host error.
constexpr const char* kTextDiskFull = "The disk holding %s is full";
constexpr const char* kTextCannotWriteFile = "Cannot write %s";
// An output another program changed while a run wrote it (kFileChangedByAnotherProgram).
constexpr const char* kTextChangedByAnotherProgram =
    "%s was changed by another program during the run; the run did not write over its changes";
std::string writeFailureText(const char* fileName, int error);

// The format with its first "%s" replaced by the argument whole (the format unchanged when it has
// none), for texts that are not cut to a message buffer.
std::string withArgument(const char* format, const std::string& argument);

// The file's length in bytes; 0 for an empty file, and 0 after "Cannot Open File: %s." when it
// cannot be opened for reading.
std::uint32_t fileLength(const char* fileName);
// The file's last-write time in seconds since 1970; 0 when it cannot be opened.
std::uint32_t fileTime(const char* fileName);

// String ids the shared routines use.
constexpr UINT kTextUnableToLoadLibrary = 5002;  // "Unable to Load Library: %s."
constexpr UINT kTextCannotOpenFile = 5006;       // "Cannot Open File: %s."
constexpr UINT kTextProgramCaption = 5007;       // "Quillmox"
