// The Match Fields dialog: the input file's fields on the left, the output file's on the right, the
// linked pairs below. Equal names are linked when it opens; Match links an input field, the system
// date, the system time or a typed constant to an output field, UnMatch undoes a link, Convert runs
// the transfer. The dialog owns the TransferJob from its initialisation until its window is destroyed.
#pragma once

#include "platform/win/win_types.h"
#include "quillmox/ascii/ascii_options.h"
#include "quillmox/transfer/transfer_job.h"

#include <string>

constexpr const char* kMatchFieldsTemplate = "LINKFIELD";
constexpr int kInputFieldList = 106;
constexpr int kOutputFieldList = 107;
constexpr int kLinkedList = 108;
constexpr int kMatchButton = 112;
constexpr int kDontEraseBox = 113;
constexpr int kUnmatchButton = 114;
constexpr int kConvertButton = IDOK;
constexpr int kInputNameLabel = 210;
constexpr int kOutputNameLabel = 220;
constexpr const char* kLinkSeparator = "-->";
// The input list's three special entries come first and never leave it.
constexpr int kSpecialEntryCount = 3;
// Said when a side has no fields and nothing was said of it while its file opened.
constexpr const char* kTextNoFields = "%s has no fields";

// What the main dialog hands to the Match Fields dialog: the two chosen names, the layouts of the
// sides that are text files, whether the output table keeps its key files up to date while records
// are appended, and whether a text output that holds text takes the input's fields. The dialog
// tells in it whether a run of its went as far as the records.
struct MatchFieldsRequest {
    std::string inputName;
    AsciiOptions& inputOptions;
    std::string outputName;
    AsciiOptions& outputOptions;
    bool maintainKeys = true;
    TextOutputFields textOutputFields = TextOutputFields::Kept;
    bool reachedRecords = false;
};

// The creation parameter is a MatchFieldsRequest. Ends with IDOK when a transfer ran to its end,
// IDCANCEL on Cancel.
BOOL MatchFieldsDialog(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
