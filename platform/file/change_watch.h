// Change watches: whether a file, or the name it was found under, may have changed since a moment,
// known without asking the file system each time.
//
// A watch is kept on the file and on its folder (for the name) in one inotify queue of the process.
// collectChanges() reads that queue once, without waiting, and counts each change against the
// watches it concerns; a watch's count grows with every write, truncation, attribute change, move
// or deletion of its file, and with every creation, deletion or move of a name in its folder that
// is its file's name. The kernel queues a change inside the call that makes it, so a change another
// program has finished is always counted at the next collection. A watch holds nothing: the file
// and its folder can still be written, moved and deleted.
//
// Files whose changes cannot be seen this way are not watched: a file system that other machines
// or a user-space server can change behind the kernel's back (anything but the local disk file
// systems listed in the source), no inotify, or no watch left. A lost queue event, a watch the
// kernel drops, or a fork makes the watches concerned count a change at every question from then on.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// A watch on path (an absolute file name), or -1 when the file's changes cannot be watched.
int watchFile(const std::string& path);
// A watch on a folder (an absolute name) that counts every change to it and to anything in it, or
// -1 when its changes cannot be watched.
int watchFolder(const std::string& folder);
// Gives the watch up.
void releaseWatch(int watch);
// Reads the queue once, without waiting.
void collectChanges();
// How many collections there have been: a watcher that sees this unchanged since it last looked
// collects itself; otherwise the counts are those of the program's latest file operation.
std::uint64_t collectionCount();
// The number of changes counted against the watch so far.
std::uint64_t changeCount(int watch);
// Collects, taking the changes queued for these watches' files as the program's own writes: they
// are not counted. Changes to their names still count.
void absorbOwnWrites(const std::vector<int>& watches);
