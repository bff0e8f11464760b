// The Open dialog's rules: the backend brings the user's choice; here it is made absolute, checked
// against the record's flags (asking again after a refusal), and handed back in the record.
#include "platform/ui/open_dialog.h"

#include "platform/file/file_system.h"
#include "platform/file/name_match.h"
#include "platform/path/path_name.h"
#include "platform/ui/window_store.h"

#include <cstring>
#include <filesystem>

namespace fs = std::filesystem;

namespace {

DWORD lastError = 0;

std::string absolutePath(const std::string& chosen) {
    fs::path path(chosen);
    if (path.is_relative())
        path = fs::path(currentFolder()) / path;
    return path.lexically_normal().string();
}

// A name without an extension takes the dialog's default one.
std::string withDefaultExtension(const std::string& path, const char* defaultExtension) {
    if (defaultExtension == nullptr || *defaultExtension == '\0') {
        return path;
    }
    const std::string name = fs::path(path).filename().string();
    if (name.empty() || name.find('.') != std::string::npos) {
        return path;
    }
    return path + "." + defaultExtension;
}

int prompt(const OPENFILENAME& record, const std::string& path, const char* text, UINT style) {
    return MessageBox(record.hwndOwner, (path + text).c_str(),
                      record.lpstrTitle != nullptr ? record.lpstrTitle : kDefaultOpenTitle, style);
}

// Whether the record's rules accept the path; a refusal has shown its message.
bool acceptable(const OPENFILENAME& record, const std::string& path) {
    const DWORD flags = record.Flags;
    const bool folderNeeded = (flags & (OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST | OFN_CREATEPROMPT)) != 0;
    if (folderNeeded && !isFolder(fs::path(path).parent_path().string())) {
        prompt(record, path, kPathNotFoundText, MB_OK | MB_ICONEXCLAMATION);
        return false;
    }
    if (isRegularFile(path)) {
        return true;
    }
    // A folder is never the chosen file.
    if ((flags & OFN_FILEMUSTEXIST) != 0 || isFolder(path)) {
        prompt(record, path, kFileNotFoundText, MB_OK | MB_ICONEXCLAMATION);
        return false;
    }
    if ((flags & OFN_CREATEPROMPT) != 0) {
        return prompt(record, path, kCreatePromptText, MB_YESNO | MB_ICONQUESTION) == IDYES;
    }
    return true;
}

bool storePath(OPENFILENAME& record, const std::string& path) {
    if (path.size() + 1 > record.nMaxFile) {
        // The first two bytes tell the size needed, as the dialog platform does.
        if (record.nMaxFile >= sizeof(WORD)) {
            const WORD needed = static_cast<WORD>(path.size() + 1 > 0xFFFF ? 0xFFFF : path.size() + 1);
            std::memcpy(record.lpstrFile, &needed, sizeof needed);
        }
        lastError = FNERR_BUFFERTOOSMALL;
        return false;
    }
    std::memcpy(record.lpstrFile, path.c_str(), path.size() + 1);
    const std::size_t fileNameStart = nameStart(path);
    const std::size_t dot = path.find('.', fileNameStart);
    record.nFileOffset = static_cast<WORD>(fileNameStart);
    record.nFileExtension = static_cast<WORD>(dot == std::string::npos ? path.size() : dot + 1);
    if (record.lpstrFileTitle != nullptr && record.nMaxFileTitle > path.size() - fileNameStart) {
        std::memcpy(record.lpstrFileTitle, path.c_str() + fileNameStart, path.size() - fileNameStart + 1);
    }
    return true;
}

}  // namespace

BOOL GetOpenFileName(OPENFILENAME* record) {
    lastError = 0;
    if (record == nullptr || record->lStructSize != sizeof(OPENFILENAME)) {
        lastError = CDERR_STRUCTSIZE;
        return FALSE;
    }
    if (record->lpstrFile == nullptr) {
        lastError = CDERR_INITIALIZATION;
        return FALSE;
    }
    std::string refused;
    for (;;) {
        std::optional<std::string> chosen = activeBackend().chooseFile(*record, refused);
        if (!chosen) {
            return FALSE;
        }
        const std::string path = withDefaultExtension(absolutePath(*chosen), record->lpstrDefExt);
        if (!acceptable(*record, path)) {
            refused = path;
            continue;
        }
        if (!storePath(*record, path)) {
            return FALSE;
        }
        if ((record->Flags & OFN_NOCHANGEDIR) == 0)
            changeFolder(fs::path(path).parent_path().string());
        return TRUE;
    }
}

DWORD CommDlgExtendedError() { return lastError; }
