// The ASCII File Format Options dialog: describes the layout of one text side of a transfer. The
// delimited group chooses which values are enclosed, the separator and the delimiter; the
// fixed-length group lists the fields (name, length, type) while the user browses the file's lines.
// OK saves the choice next to the file (the format file or the structure file) and into the side's
// AsciiOptions; the dialog opens preset from whichever of the two side files was saved last.
#pragma once

#include "quillmox/ascii/ascii_options.h"
#include "platform/win/win_types.h"

#include <cstddef>

constexpr const char* kAsciiOptionsTemplate = "ASCIIOPTIONS";
constexpr const char* kAsciiOptionsCaptionPrefix = "Ascii Format ... ";

// The file-type buttons.
constexpr int kDelimitedButton = 297;
constexpr int kFixedLengthButton = 298;
// The delimited group.
constexpr int kFirstDelimitedControl = 300;
constexpr int kLastDelimitedControl = 318;
constexpr int kCharacterFieldsButton = 300;
constexpr int kAllFieldsButton = 301;
constexpr int kCommasButton = 302;
constexpr int kDotsButton = 303;
constexpr int kOtherSeparatorButton = 304;
constexpr int kSeparatorEdit = 305;
constexpr int kQuotesButton = 306;
constexpr int kNothingButton = 307;
constexpr int kOtherDelimiterButton = 308;
constexpr int kDelimiterEdit = 309;
// The fixed-length group.
constexpr int kFirstFixedControl = 400;
constexpr int kLastFixedControl = 415;
constexpr int kRecordNumberText = 401;
constexpr int kRecordTextEdit = 402;
constexpr int kFirstRecordButton = 403;
constexpr int kNextRecordButton = 404;
constexpr int kFieldNamesEdit = 405;
constexpr int kFieldLengthsEdit = 406;
constexpr int kFieldTypesEdit = 407;

constexpr std::size_t kPreviewLineLimit = 2047;  // characters of a record shown in the browser
constexpr std::size_t kFieldBoxLineLimit = 254;  // characters of a field box line that are saved

// The creation parameter: the text file and the side's options, which OK changes.
struct AsciiOptionsRequest {
    const char* fileName = nullptr;
    AsciiOptions* options = nullptr;
};

// Ends with IDOK when the layout was saved, IDCANCEL otherwise.
BOOL AsciiOptionsDialog(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
