/*
 * Tries the exact spelling first with a single stat, and reads the folder entry by entry only when
 * that finds no regular file.
 */
#include "platform/file/name_match.h"

#include "platform/path/path_name.h"
#include "platform/text/ascii_text.h"

#include <dirent.h>
#include <sys/stat.h>

bool isRegularFile(const std::string& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

std::string findFileIgnoringCase(const std::string& folder, const std::string& name) {
    // With a slash in it, the name could make the exact try below reach into another folder.
    if (name.empty() || name.find('/') != std::string::npos)
        return {};
    std::string exact = joinPath(folder, name);
    if (isRegularFile(exact))
        return exact;
    DIR* dir = opendir(folderOrCurrent(folder).c_str());
    if (!dir)
        return {};
    std::string best;
    while (const dirent* entry = readdir(dir)) {
        std::string candidate = entry->d_name;
        // readdir promises no order, so the smallest match is kept: of Data.dbf and DATA.dbf,
        // DATA.dbf wins, since 'A' sorts before 'a'.
        if (!equalIgnoringAsciiCase(candidate, name) || (!best.empty() && candidate >= best))
            continue;
        if (isRegularFile(joinPath(folder, candidate)))
            best = candidate;
    }
    closedir(dir);
    return best.empty() ? std::string() : joinPath(folder, best);
}
