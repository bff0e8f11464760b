// Whether a descriptor may have become readable, known from memory the kernel shares with the
// program instead of from a system call. An io_uring ring keeps a poll on the descriptor; the kernel
// marks the ring inside the call that wakes the descriptor (so before that call returns to whoever
// made it), and the mark stays until settle() takes it. Without a ring (an older kernel, or io_uring
// refused to the program), every question answers "maybe".
#pragma once

#include <cstddef>

struct io_uring_cqe;
struct io_uring_sqe;

class QueueSignal {
public:
    QueueSignal() = default;
    ~QueueSignal() { release(); }
    QueueSignal(const QueueSignal&) = delete;
    QueueSignal& operator=(const QueueSignal&) = delete;

    // Starts watching the descriptor; stays without a ring when one cannot be had.
    void watch(int descriptor);
    // Lets go of the ring (a forked child calls it for the ring it shares with its parent).
    void release();
    // True only when there is a ring and nothing has woken the descriptor since the last settle().
    bool quiet() const;
    // Takes the marks, before the descriptor is read.
    void settle();

private:
    bool submitPoll();

    int ring_ = -1;
    int watched_ = -1;
    bool polling_ = false;
    void* sqRing_ = nullptr;
    std::size_t sqRingSize_ = 0;
    void* cqRing_ = nullptr;
    std::size_t cqRingSize_ = 0;
    io_uring_sqe* sqes_ = nullptr;
    std::size_t sqesSize_ = 0;
    unsigned* sqFlags_ = nullptr;
    unsigned* sqTail_ = nullptr;
    unsigned* sqArray_ = nullptr;
    unsigned sqMask_ = 0;
    unsigned* cqHead_ = nullptr;
    unsigned* cqTail_ = nullptr;
    unsigned cqMask_ = 0;
    io_uring_cqe* cqes_ = nullptr;
};
