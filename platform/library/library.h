// Run-time libraries by registered name.
//
// A name such as "VMQ.DLL" or "Bwcc.DLL" is resolved to a shared object by file name,
// case-insensitively, with the extension .DLL standing for .so: first as given (a path), then in each
// folder of $FERNWICK_LIBPATH, then beside the running executable, then in ../lib/fernwick from it.
// A bare name is not looked for in the current directory. Within each folder an exact file name
// wins over one that differs only in case.
// LoadLibrary returns a handle of 32 or more on success (handles are issued from 64 up, so a caller
// that takes "32 or below" for failure reads them right); a value below 32 is the load error code
// (never 0): 2 when no file is found, 11 when the file is not a loadable shared object, 20 when its
// LibMain refuses. Loading a library already loaded gives the same handle and counts a reference;
// FreeLibrary unloads it when the last reference goes. At the first load, the library's exported
// initialiser LibMain runs once, if it has one.
#pragma once

#include "platform/win/win_types.h"

#include <string>

// Load error codes.
constexpr HINSTANCE kLoadOutOfMemory = 1;  // stands for the loader's 0, which is no error code
constexpr HINSTANCE kLoadFileNotFound = 2;
constexpr HINSTANCE kLoadPathNotFound = 3;
constexpr HINSTANCE kLoadNotLoadable = 11;  // the file is not a loadable library
constexpr HINSTANCE kLoadInitFailed = 20;   // LibMain returned 0
constexpr HINSTANCE kFirstLibraryHandle = 32;

// The name of the optional initialiser a library exports: int LibMain(HINSTANCE self).
// A result of 0 refuses the load.
constexpr const char* kLibraryEntryName = "LibMain";

HINSTANCE LoadLibrary(const char* name);
BOOL FreeLibrary(HINSTANCE library);
// The address of an exported function, or nullptr.
void* GetProcAddress(HINSTANCE library, const char* name);
// The file a registered name resolves to, or an empty text when there is none.
std::string resolveLibraryPath(const char* name);
// The file a loaded library came from.
std::string GetModuleFileName(HINSTANCE library);
