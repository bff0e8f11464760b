/*
 * Replays chosen parts of a recorded run on an in-memory copy of a folder and hands each different
 * outcome to the caller. The constructor keeps the starting files and their identities;
 * visitStates turns the recorded operations into steps on numbered files, finds the sync that
 * makes each one durable, and goes from sync to sync choosing which steps reached the disk.
 * Contents and names are kept apart, because a file's bytes and its name can survive a cut
 * independently. writeFolder then puts one such outcome on a real disk for a test to open.
 */
#include "tests/support/crash_states.h"

#include "tests/support/file_contents.h"

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <random>
#include <set>

namespace {

using Kind = FileOperation::Kind;
constexpr std::size_t kNotCovered = static_cast<std::size_t>(-1);

// An operation of the recording with its file numbered by birth (the folder's files first) and its
// names made relative to the folder, empty for a name outside it.
struct Step {
    Kind kind = Kind::write;
    int file = -1;  // -1: a file the folder never held
    std::string name;
    std::string target;
    std::uint64_t offset = 0;
    // Points into the caller's operations, which must outlive the steps.
    const std::string* bytes = nullptr;
};

// The disk as a state holds it: each file's bytes, and the names in the folder.
struct Disk {
    std::vector<std::string> contents;
    std::map<std::string, int> names;

    // Any subset must apply, also one that lacks a file's making: its bytes are then stored under
    // its number, but without a name files() does not show them.
    void apply(const Step& step) {
        if (step.file >= 0 && static_cast<std::size_t>(step.file) >= contents.size())
            contents.resize(static_cast<std::size_t>(step.file) + 1);
        switch (step.kind) {
        case Kind::made:
            if (step.file >= 0) {
                contents[static_cast<std::size_t>(step.file)].clear();
                if (!step.name.empty())
                    names[step.name] = step.file;
            }
            break;
        case Kind::write:
            if (step.file >= 0) {
                std::string& bytes = contents[static_cast<std::size_t>(step.file)];
                // A write beyond the end, as when an earlier one was lost, leaves zeros between: 2
                // bytes at offset 5 of a 3-byte file give 7 bytes, with bytes 3 and 4 zero.
                if (bytes.size() < step.offset + step.bytes->size())
                    bytes.resize(step.offset + step.bytes->size(), '\0');
                bytes.replace(step.offset, step.bytes->size(), *step.bytes);
            }
            break;
        case Kind::truncate:
            if (step.file >= 0)
                contents[static_cast<std::size_t>(step.file)].resize(step.offset, '\0');
            break;
        case Kind::named:
            if (step.file >= 0 && !step.name.empty())
                names[step.name] = step.file;
            break;
        // Works by name, so it does nothing when the step that gave the name was left out.
        // Renaming a.tmp (file 1) over a (file 0) leaves a pointing to file 1; a target outside
        // the folder just drops the name.
        case Kind::renamed: {
            const auto from = names.find(step.name);
            if (step.name.empty() || from == names.end())
                break;
            const int file = from->second;
            names.erase(from);
            if (!step.target.empty())
                names[step.target] = file;
            break;
        }
        case Kind::removed: names.erase(step.name); break;
        case Kind::sync:
        case Kind::folderSync: break;
        }
    }

    FolderFiles files() const {
        FolderFiles out;
        for (const auto& [name, file] : names)
            out[name] = contents[static_cast<std::size_t>(file)];
        return out;
    }
};

bool isSync(Kind kind) { return kind == Kind::sync || kind == Kind::folderSync; }
bool changesNames(Kind kind) {
    return kind == Kind::renamed || kind == Kind::removed || kind == Kind::named ||
           kind == Kind::made;  // a made file's name; one made without a name has none to lose
}

}  // namespace

CrashStates::CrashStates(std::string folder) : folder_(std::move(folder)) {
    for (const auto& entry : std::filesystem::directory_iterator(folder_)) {
        if (!entry.is_regular_file())
            continue;
        const std::string name = entry.path().filename().string();
        struct stat info {};
        if (stat(entry.path().c_str(), &info) != 0)
            continue;
        start_[name] = readFile(entry.path().string());
        startNames_[{info.st_dev, info.st_ino}] = name;
    }
}

std::size_t CrashStates::visitStates(const std::vector<FileOperation>& operations, std::uint32_t seed, int subsets,
                                     const std::function<void(const FolderFiles&)>& visit) const {
    // The folder's files as the recording starts, and every operation's file by birth.
    Disk start;
    // The latest number of each identity. The system may give a removed file's inode to a new one,
    // so each making takes a fresh number and later writes go to the new file, not the old.
    std::map<FileIdentity, int> current;
    for (const auto& [identity, name] : startNames_) {
        current[identity] = static_cast<int>(start.contents.size());
        start.names[name] = static_cast<int>(start.contents.size());
        start.contents.push_back(start_.at(name));
    }
    int born = static_cast<int>(start.contents.size());
    const std::string prefix = folder_ + "/";
    // With folder f, "f/a" becomes "a", while "f/sub/a" and paths elsewhere become empty.
    const auto relative = [&](const std::string& path) {
        return path.starts_with(prefix) && path.find('/', prefix.size()) == std::string::npos
                   ? path.substr(prefix.size())
                   : std::string();
    };
    std::vector<Step> steps;
    for (const FileOperation& operation : operations) {
        Step step;
        step.kind = operation.kind;
        if (operation.kind == Kind::made)
            current[operation.file] = born++;
        if (operation.kind != Kind::renamed && operation.kind != Kind::removed && operation.kind != Kind::folderSync) {
            const auto found = current.find(operation.file);
            step.file = found != current.end() ? found->second : -1;
        }
        // A folder sync keeps its whole path, as it is compared with folder_ below; the recording
        // must spell the folder as the constructor was given it.
        step.name = operation.kind == Kind::folderSync ? operation.path : relative(operation.path);
        step.target = relative(operation.target);
        step.offset = operation.offset;
        step.bytes = &operation.bytes;
        steps.push_back(step);
    }

    // Where each operation becomes durable: at the first later sync of its file, or of the
    // folder for a name.
    std::vector<std::size_t> durableAt(steps.size(), kNotCovered);
    // For made a (0), write a (1), sync a (2), folder sync (3), step 1 is durable at 2 but step 0
    // only at 3: until then the bytes may be safe while the name is lost.
    for (std::size_t i = 0; i < steps.size(); ++i) {
        for (std::size_t j = i + 1; j < steps.size() && durableAt[i] == kNotCovered; ++j) {
            const bool names = changesNames(steps[i].kind) && !(steps[i].kind == Kind::made && steps[i].name.empty());
            if (names ? steps[j].kind == Kind::folderSync && steps[j].name == folder_
                      : steps[j].kind == Kind::sync && steps[j].file == steps[i].file && steps[i].file >= 0)
                durableAt[i] = j;
        }
    }

    std::size_t states = 0;
    std::set<std::size_t> seen;
    const auto add = [&](const std::vector<std::size_t>& chosen) {
        Disk disk = start;
        for (const std::size_t index : chosen)
            disk.apply(steps[index]);
        FolderFiles files = disk.files();
        // The size between name and bytes shows where the bytes end, so different folders cannot
        // run together into the same key.
        std::string key;
        for (const auto& [name, bytes] : files) {
            key += name;
            key += '\0';
            key += std::to_string(bytes.size());
            key += '\0';
            key += bytes;
        }
        if (seen.insert(std::hash<std::string>{}(key)).second) {
            ++states;
            visit(files);
        }
    };
    // The standard fixes this generator's output, so the same recording, seed and subsets give the
    // same choices again.
    std::mt19937 random(seed);
    // Windows: from the start, or a sync, to the next sync or the end.
    std::vector<std::size_t> ends;
    for (std::size_t i = 0; i < steps.size(); ++i)
        if (isSync(steps[i].kind))
            ends.push_back(i);
    ends.push_back(steps.size());
    std::size_t lastSync = kNotCovered;
    for (const std::size_t end : ends) {
        std::vector<std::size_t> durable;
        std::vector<std::size_t> open;
        for (std::size_t i = 0; i < end; ++i) {
            if (isSync(steps[i].kind))
                continue;
            // A step counts as durable only when its sync lies at or before the window's start.
            // The sync that ends the window may be cut short, so what it covers is still open: in
            // the example, steps 0 and 1 are both open up to 2, and only step 0 from there to 3.
            const bool made = durableAt[i] != kNotCovered && lastSync != kNotCovered && durableAt[i] <= lastSync;
            (made ? durable : open).push_back(i);
        }
        const auto withDurable = [&](const std::vector<std::size_t>& some) {
            std::vector<std::size_t> chosen = durable;
            chosen.insert(chosen.end(), some.begin(), some.end());
            // Back to recording order: durable step 1 would otherwise run before open step 0,
            // whose making clears the file and would wipe the written bytes.
            std::sort(chosen.begin(), chosen.end());
            add(chosen);
        };
        // Length 0 is the cut at which the disk holds the durable steps alone.
        for (std::size_t length = 0; length <= open.size(); ++length)
            withDurable(std::vector<std::size_t>(open.begin(), open.begin() + static_cast<std::ptrdiff_t>(length)));
        for (int each = 0; each < subsets && !open.empty(); ++each) {
            std::vector<std::size_t> some;
            for (const std::size_t index : open)
                if (random() % 2 == 0)
                    some.push_back(index);
            withDurable(some);
        }
        if (end < steps.size())
            lastSync = end;
    }
    return states;
}

// Removing the folder first keeps files of an earlier state from mixing with this one.
void writeFolder(const std::string& folder, const FolderFiles& files) {
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    for (const auto& [name, bytes] : files)
        writeFile((std::filesystem::path(folder) / name).string(), bytes);
}
