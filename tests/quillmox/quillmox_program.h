// Quillmox's side of a test that runs its dialogs: the program's resources and instance, and the
// control library the dialogs' classes come from, loaded by the name the program loads it by (found
// beside the test program or through FERNWICK_LIBPATH) and freed at the end.
#pragma once

#include "common/messages.h"
#include "platform/library/library.h"
#include "resources/quillmox/quillmox_resources.h"
#include "resources/quillmox/quillmox_string_ids.h"

// The instance handle the tests give the program.
constexpr HINSTANCE kTestProgramInstance = 1;

class QuillmoxProgram {
public:
    QuillmoxProgram() {
        registerResources(quillmoxResources());
        programInstance = kTestProgramInstance;
        controls_ = loadNamedLibrary(kTextControlLibrary);
    }
    ~QuillmoxProgram() { FreeLibrary(controls_); }
    QuillmoxProgram(const QuillmoxProgram&) = delete;
    QuillmoxProgram& operator=(const QuillmoxProgram&) = delete;

    bool hasControls() const { return controls_ >= kFirstLibraryHandle; }

private:
    HINSTANCE controls_ = 0;
};
