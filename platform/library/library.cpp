// LoadLibrary and its companions over dlopen, with a table of handles.
#include "platform/library/library.h"

#include <dlfcn.h>
#include <map>

namespace {

// Handles start above the boundary value 32, so that a caller testing "32 or below" for failure
// never takes a loaded library for an error.
constexpr HINSTANCE kFirstIssuedHandle = 0x40;
constexpr HINSTANCE kLastHandle = 0xFFFF;

using LibraryEntry = int (*)(HINSTANCE);

// Each entry owns exactly one dlopen reference, while references counts the successful LoadLibrary
// calls still to be matched by FreeLibrary.
struct LoadedLibrary {
    void* module = nullptr;
    std::string path;
    int references = 0;
};

std::map<HINSTANCE, LoadedLibrary>& loadedLibraries() {
    static std::map<HINSTANCE, LoadedLibrary> table;
    return table;
}

// The search goes on from the last handle issued and wraps after 0xFFFF, so a freed handle is not
// given out again at once. The loop tries each of the 65472 values once; 0 means that all are in
// use.
HINSTANCE freeHandle() {
    auto& table = loadedLibraries();
    static HINSTANCE next = kFirstIssuedHandle;
    for (unsigned tries = 0; tries <= kLastHandle - kFirstIssuedHandle; ++tries) {
        HINSTANCE candidate = next;
        next = next == kLastHandle ? kFirstIssuedHandle : static_cast<HINSTANCE>(next + 1);
        if (!table.count(candidate))
            return candidate;
    }
    return 0;
}

LoadedLibrary* find(HINSTANCE library) {
    auto& table = loadedLibraries();
    auto it = table.find(library);
    return it == table.end() ? nullptr : &it->second;
}

}  // namespace

HINSTANCE LoadLibrary(const char* name) {
    const std::string path = resolveLibraryPath(name);
    if (path.empty())
        return kLoadFileNotFound;
    void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!module)
        return kLoadNotLoadable;

    auto& table = loadedLibraries();
    for (auto& [handle, entry] : table) {
        // dlopen returns the same module pointer for an object already loaded, so two names that
        // lead to one library share a handle.
        if (entry.module == module) {
            dlclose(module);  // the loader counts too; one of its references per table entry
            ++entry.references;
            return handle;
        }
    }
    HINSTANCE handle = freeHandle();
    if (handle == 0) {
        dlclose(module);
        return kLoadOutOfMemory;
    }
    // The entry is made before LibMain runs, so the handle passed to it already works in
    // GetProcAddress and GetModuleFileName. A refusal takes the entry out again.
    table[handle] = LoadedLibrary{module, path, 1};
    if (auto entry = reinterpret_cast<LibraryEntry>(dlsym(module, kLibraryEntryName))) {
        if (entry(handle) == 0) {
            table.erase(handle);
            dlclose(module);
            return kLoadInitFailed;
        }
    }
    return handle;
}

BOOL FreeLibrary(HINSTANCE library) {
    LoadedLibrary* entry = find(library);
    if (!entry)
        return FALSE;
    if (--entry->references == 0) {
        // The module is copied because erase destroys the entry. Erasing first also means the
        // handle is already unknown while the library's own finalisers run in dlclose.
        void* module = entry->module;
        loadedLibraries().erase(library);
        dlclose(module);
    }
    return TRUE;
}

void* GetProcAddress(HINSTANCE library, const char* name) {
    LoadedLibrary* entry = find(library);
    return entry && name ? dlsym(entry->module, name) : nullptr;
}

std::string GetModuleFileName(HINSTANCE library) {
    LoadedLibrary* entry = find(library);
    return entry ? entry->path : std::string();
}
