// Choosing and accepting the input and output files of a transfer. A name is chosen in the Open
// dialog, whose file types are the registered drivers, or given on the command line. It is accepted
// when it differs from the other side's name; a name no driver claims is a text file, whose layout the
// ASCII File Format Options dialog describes at once (a text input must not be empty, a text output
// that exists must be one the user may write). An accepted
// name is shown in the main dialog's text 130 (input) or 140 (output), where every later step reads it.
#pragma once

#include "platform/ui/procedure_state.h"
#include "platform/win/win_types.h"
#include "quillmox/ascii/ascii_options.h"
#include "quillmox/ascii/layout_preview.h"
#include "quillmox/file_choice/new_output_files.h"

#include <cstddef>
#include <memory>
#include <optional>
#include <string>

// The main dialog's controls: its buttons, and the texts that show the accepted input and output
// names.
constexpr int kInputFileButton = 110;
constexpr int kOutputFileButton = 120;
constexpr int kMatchFieldsButton = IDOK;
constexpr int kExitButton = IDCANCEL;
constexpr int kInputNameText = 130;
constexpr int kOutputNameText = 140;

// The layouts of the two sides when they are text files, for the whole run of the program: the
// main dialog keeps them as its procedure's state.
struct SideLayouts : ProcedureState {
    SideLayouts() = default;
    SideLayouts(const SideLayouts&) = delete;
    SideLayouts& operator=(const SideLayouts&) = delete;
    // The files made for an output no run carried records into go with the main dialog.
    ~SideLayouts() override;
    // An output is chosen, its missing files noted before its layout was saved: the files made for
    // the one before it go when no run carried records into it; the same output again keeps what
    // was noted first.
    void chooseOutput(NewOutputFiles missing);
    // A run carried records into the output, or ended well: its files stay.
    void keepOutputFiles() { outputKept = true; }

    AsciiOptions input;
    AsciiOptions output;
    // A text output that holds text is written as a new one would be: its fields are the input's
    // (quillmox --convert --replace).
    bool outputWrittenAsNew = false;
    // Makes what ASCII File Format Options previews for a text output that holds nothing yet (the
    // program brings it, as reading the input's side is beyond the file choice); none: no preview.
    std::unique_ptr<OutputPreview> (*outputPreview)(HWND mainDialog) = nullptr;
    // The output's files that were missing when it was chosen.
    std::optional<NewOutputFiles> newOutput;
    bool outputKept = false;
};

// The main dialog's layouts, made the first time they are asked for; nullptr without the dialog.
SideLayouts* sideLayouts(HWND mainDialog);

// The Open dialog's flags for the input file, for the output file, and those pickFile adds to every
// call.
constexpr DWORD kInputFileFlags = OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY | OFN_NOCHANGEDIR;
constexpr DWORD kOutputFileFlags =
    OFN_CREATEPROMPT | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY | OFN_NOCHANGEDIR | OFN_NOTESTFILECREATE;
constexpr DWORD kPickFileFlags = OFN_PATHMUSTEXIST | OFN_HIDEREADONLY;
constexpr std::size_t kDefaultExtensionLength = 3;
constexpr int kTitleBufferSize = 130;
constexpr const char* kNameTooLongText = "File Name Too Long:\n%s";

// Run by the main dialog's Input File and Output File buttons; true when a name was chosen and
// accepted.
bool chooseInputFile(HWND dialog);
bool chooseOutputFile(HWND dialog);

// Each checks the name (and runs the dialogs its kind needs) and, on success, shows it in text 130 or
// 140 and moves the focus on to the next step: Output File after the input, Match Fields after the
// output. On failure the name shown before stays.
bool acceptInputFile(HWND dialog, const char* name);
bool acceptOutputFile(HWND dialog, const char* name);

// Runs the Open dialog. name holds kPathBufferSize bytes: the current name in, the chosen one out.
// The filter is zero-separated pairs; its first pattern gives the default extension. False on Cancel,
// and on a failure of the dialog after "Common Dialog Error# %ld" (unless quiet).
bool pickFile(HWND owner, const char* filter, char* name, UINT titleId, DWORD flags, bool quiet);

// False, after "File Names Must Be Different", when the name equals the other side's (ignoring case),
// or when both names exist and lead to one file (device and inode): another spelling of its path, a
// symbolic link or a hard link.
bool namesDiffer(HWND dialog, const char* name, int otherSideId);

// True when the two names lead to one file: the same text ignoring case, or two names of files that
// both exist and are one file (device and inode).
bool namesOfOneFile(const char* name, const char* otherName);

// False, after kTextCannotWriteFile with the reason, when the text file exists and may not be
// written: it is refused before its layout is asked for and saved beside it.
bool textOutputWritable(HWND dialog, const char* name);

// True with the driver library's file name when a registered driver claims the name's extension;
// false for a text file.
bool driverForFile(HWND dialog, const char* fileName, std::string& libraryFile);

// Runs the ASCII File Format Options dialog for the file; true when it ended with OK. An output's
// dialog shows the preview given while the file holds nothing.
bool editAsciiOptions(HWND owner, const char* fileName, AsciiOptions& options, OutputPreview* outputPreview = nullptr);
