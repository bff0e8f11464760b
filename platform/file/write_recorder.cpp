/*
 * Appends file operations to one shared list while a flag is on, between start and stop.
 */
#include "platform/file/write_recorder.h"

#include <utility>

namespace {

bool recording = false;
std::vector<FileOperation> recorded;

}  // namespace

void startRecordingFileOperations() {
    recorded.clear();
    recording = true;
}

std::vector<FileOperation> stopRecordingFileOperations() {
    recording = false;
    // Leaves the list empty, so a second stop returns no operations.
    return std::exchange(recorded, {});
}

bool recordingFileOperations() { return recording; }

void recordFileOperation(FileOperation operation) {
    if (recording)
        recorded.push_back(std::move(operation));
}
