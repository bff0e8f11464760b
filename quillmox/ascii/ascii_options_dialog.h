// The ASCII File Format Options dialog: describes the layout of one text side of a transfer. The
// delimited group chooses which values are enclosed, the separator and the delimiter; the
// fixed-length group lists the fields (name, length, type) while the user browses the file's lines.
// OK saves the choice next to the file (the format file or the structure file) and into the side's
// AsciiOptions; the dialog opens preset from whichever of the two side files was saved last. The
// character set, for either layout, is kept in the format file; a delimited file's header line
// choice too.
#pragma once

#include "platform/win/win_types.h"
#include "quillmox/ascii/ascii_options.h"

#include <cstddef>

constexpr const char* kAsciiOptionsTemplate = "ASCIIOPTIONS";
constexpr const char* kAsciiOptionsCaptionPrefix = "Ascii Format ... ";

// The file-type buttons.
constexpr int kDelimitedButton = 297;
constexpr int kFixedLengthButton = 298;
// The delimited group.
constexpr int kFirstDelimitedControl = 300;
constexpr int kLastDelimitedControl = 320;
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
constexpr int kTabsButton = 319;
constexpr int kFieldNamesLineBox = 320;  // "Fir&st line holds field names"
// The character set, shown with either group.
constexpr int kCharacterSetLabel = 330;
constexpr int kWindowsAnsiButton = 331;
constexpr int kDosButton = 332;
constexpr int kUtf8Button = 333;
constexpr int kCharacterSetShade = 334;
constexpr int kUtf16Button = 336;
// Numbers with a comma before their decimals, for either layout.
constexpr int kDecimalCommaBox = 335;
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

// The refusals of OK, each keeping the dialog open.
constexpr const char* kTextNoOtherSeparator = "Type the character that separates the fields in the Other box.";
constexpr const char* kTextSeparatorIsDelimiter = "The fields cannot be separated and delimited by the same character.";

// The records preview under the choices, and its heading.
constexpr int kRecordsPreviewLabel = 420;
constexpr int kRecordsPreview = 421;

class OutputPreview;

// The creation parameter: the text file and the side's options, which OK changes, and for an
// output what its preview shows while the file holds nothing yet (none: an empty preview).
struct AsciiOptionsRequest {
    const char* fileName = nullptr;
    AsciiOptions* options = nullptr;
    OutputPreview* outputPreview = nullptr;
};

// The button of the character set (Windows ANSI's for one the dialog does not offer).
int characterSetButton(std::int32_t codePage);

// Ends with IDOK when the layout was saved, IDCANCEL otherwise.
BOOL AsciiOptionsDialog(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
