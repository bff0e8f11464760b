/*
 * Keeps one multishot poll for a descriptor in an io_uring ring and reads wake-ups from the ring's
 * shared memory. watch builds and maps the ring and submits the poll; from then on quiet compares
 * flags and counters without a system call, while settle enters the kernel, takes the completions
 * and submits the poll again if it has ended. A failure in watch or settle ends in release, after
 * which quiet answers false, so the caller has to look at the descriptor itself.
 */
#include "platform/file/queue_signal.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <linux/io_uring.h>
#include <poll.h>
#include <sys/mman.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

constexpr unsigned kRingEntries = 4;
constexpr unsigned long long kPollTag = 1;

int setupRing(unsigned entries, io_uring_params* params) {
    return static_cast<int>(syscall(__NR_io_uring_setup, entries, params));
}

// Returns how many entries the kernel took, or -1 with errno. The zero after toSubmit is the
// number of completions to wait for, so the call does not block for a wake-up.
int enterRing(int ring, unsigned toSubmit, unsigned flags) {
    int done;
    do {
        done = static_cast<int>(syscall(__NR_io_uring_enter, ring, toSubmit, 0, flags, nullptr, 0));
    } while (done < 0 && errno == EINTR);
    return done;
}

// MAP_FAILED becomes nullptr so that release can tell the mappings that exist from those that
// don't.
void* mapRing(int ring, std::size_t size, off_t offset) {
    void* mapped = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_POPULATE, ring, offset);
    return mapped == MAP_FAILED ? nullptr : mapped;
}

template <typename T>
T* at(void* base, unsigned offset) {
    return reinterpret_cast<T*>(static_cast<char*>(base) + offset);
}

}  // namespace

void QueueSignal::watch(int descriptor) {
    release();
    io_uring_params params{};
    // Completions wait for the program to enter the kernel, and the ring says when they wait.
    params.flags = IORING_SETUP_COOP_TASKRUN | IORING_SETUP_TASKRUN_FLAG;
    ring_ = setupRing(kRingEntries, &params);
    if (ring_ < 0) return;
    sqRingSize_ = params.sq_off.array + params.sq_entries * sizeof(unsigned);
    cqRingSize_ = params.cq_off.cqes + params.cq_entries * sizeof(io_uring_cqe);
    const bool single = (params.features & IORING_FEAT_SINGLE_MMAP) != 0;
    // With a single mapping both rings lie in the same memory, so it must reach to the end of the
    // longer one.
    if (single) sqRingSize_ = cqRingSize_ = std::max(sqRingSize_, cqRingSize_);
    sqRing_ = mapRing(ring_, sqRingSize_, IORING_OFF_SQ_RING);
    cqRing_ = single ? sqRing_ : mapRing(ring_, cqRingSize_, IORING_OFF_CQ_RING);
    sqesSize_ = params.sq_entries * sizeof(io_uring_sqe);
    sqes_ = static_cast<io_uring_sqe*>(mapRing(ring_, sqesSize_, IORING_OFF_SQES));
    // Some of the mappings may have succeeded; release unmaps those and skips the null ones.
    if (!sqRing_ || !cqRing_ || !sqes_) {
        release();
        return;
    }
    sqFlags_ = at<unsigned>(sqRing_, params.sq_off.flags);
    sqTail_ = at<unsigned>(sqRing_, params.sq_off.tail);
    sqArray_ = at<unsigned>(sqRing_, params.sq_off.array);
    sqMask_ = *at<unsigned>(sqRing_, params.sq_off.ring_mask);
    cqHead_ = at<unsigned>(cqRing_, params.cq_off.head);
    cqTail_ = at<unsigned>(cqRing_, params.cq_off.tail);
    cqMask_ = *at<unsigned>(cqRing_, params.cq_off.ring_mask);
    cqes_ = at<io_uring_cqe>(cqRing_, params.cq_off.cqes);
    watched_ = descriptor;
    if (!submitPoll()) release();
}

bool QueueSignal::submitPoll() {
    const unsigned tail = *sqTail_;
    // The counters run on without being reduced, and the mask picks the slot: with 4 entries the
    // mask is 3, so tail 5 uses slot 1.
    const unsigned index = tail & sqMask_;
    io_uring_sqe& entry = sqes_[index];
    std::memset(&entry, 0, sizeof entry);
    entry.opcode = IORING_OP_POLL_ADD;
    entry.fd = watched_;
    entry.poll32_events = POLLIN;
    entry.len = IORING_POLL_ADD_MULTI;  // it stays, one completion for every wake-up
    entry.user_data = kPollTag;
    sqArray_[index] = index;
    // Release order makes the filled entry and its array slot visible before the tail that
    // announces them.
    __atomic_store_n(sqTail_, tail + 1, __ATOMIC_RELEASE);
    polling_ = enterRing(ring_, 1, 0) == 1;
    return polling_;
}

void QueueSignal::release() {
    if (sqes_) munmap(sqes_, sqesSize_);
    // With a single mapping both pointers are equal, and the memory must be unmapped only once.
    if (cqRing_ && cqRing_ != sqRing_) munmap(cqRing_, cqRingSize_);
    if (sqRing_) munmap(sqRing_, sqRingSize_);
    if (ring_ >= 0) close(ring_);
    // The pointers into the rings keep their old values, so ring_ must be tested before they are
    // used, as quiet and settle do.
    ring_ = -1;
    watched_ = -1;
    polling_ = false;
    sqRing_ = cqRing_ = nullptr;
    sqes_ = nullptr;
    sqRingSize_ = cqRingSize_ = sqesSize_ = 0;
}

bool QueueSignal::quiet() const {
    if (ring_ < 0 || !polling_) return false;
    // Work waiting to post a completion, completions lost for want of room, or completions not taken
    // (posted when the program entered the kernel for something else).
    const unsigned flags = __atomic_load_n(sqFlags_, __ATOMIC_ACQUIRE);
    if (flags & (IORING_SQ_TASKRUN | IORING_SQ_CQ_OVERFLOW)) return false;
    // The kernel moves the tail, hence the atomic load; the head is moved only by settle, so a
    // plain read is enough.
    return __atomic_load_n(cqTail_, __ATOMIC_ACQUIRE) == *cqHead_;
}

void QueueSignal::settle() {
    if (ring_ < 0) return;
    // Entering the kernel runs the waiting work, which posts its completions.
    if (enterRing(ring_, 0, IORING_ENTER_GETEVENTS) < 0) {
        release();
        return;
    }
    unsigned head = *cqHead_;
    const unsigned tail = __atomic_load_n(cqTail_, __ATOMIC_ACQUIRE);
    for (; head != tail; ++head) {
        const io_uring_cqe& completion = cqes_[head & cqMask_];
        // A completion without the MORE flag is the last one of its poll; nothing would report
        // further wake-ups until it is submitted again.
        if (completion.user_data == kPollTag && !(completion.flags & IORING_CQE_F_MORE)) polling_ = false;
    }
    // The slots go back to the kernel only after they have been read.
    __atomic_store_n(cqHead_, head, __ATOMIC_RELEASE);
    // A new poll checks the descriptor as it is submitted, so data that arrived while no poll was
    // active still gives a completion.
    if (!polling_ && !submitPoll()) release();
}
