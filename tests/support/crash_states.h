// The states a power cut can leave a folder in, built from a recording of what a run did to its files
// (platform/file/write_recorder.h), as crash-consistency checkers build them.
//
// A sync makes what was written to its file before it durable, a folder's sync the names made,
// given, renamed and removed in it before; nothing else is ordered. So at a cut between two syncs,
// the disk holds every operation an earlier sync made durable and any subset of the others issued
// before the next sync: the builder takes, for each such window, each prefix of those others (a cut
// at every point, the disk keeping the order) and a sample of their subsets (the disk writing them in
// any order), each applied in order to the folder's files as they were when the recording started.
#pragma once

#include "platform/file/write_recorder.h"

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

// A folder's regular files: each name (relative to the folder) with its bytes.
using FolderFiles = std::map<std::string, std::string>;

class CrashStates {
public:
    // Takes the folder's files as they are now, before the recording starts.
    explicit CrashStates(std::string folder);

    // Hands visit every distinct state the recording can leave the folder in (files outside it are
    // passed over), with subsets random subsets of each window drawn from seed; the number of
    // states.
    std::size_t visitStates(const std::vector<FileOperation>& operations, std::uint32_t seed, int subsets,
                            const std::function<void(const FolderFiles&)>& visit) const;

private:
    std::string folder_;
    FolderFiles start_;
    std::map<FileIdentity, std::string> startNames_;
};

// Makes folder hold exactly these files.
void writeFolder(const std::string& folder, const FolderFiles& files);
