// The one lock of the file layer (handles, file contents and change watches). The thread that holds
// it may take it again; taking it costs little when no other thread wants it.
#pragma once

#include <atomic>
#include <mutex>
#include <thread>

class FileLayerLock {
public:
    void lock() {
        const std::thread::id me = std::this_thread::get_id();
        if (owner_.load(std::memory_order_relaxed) == me) {
            ++depth_;
            return;
        }
        mutex_.lock();
        owner_.store(me, std::memory_order_relaxed);
        depth_ = 1;
    }
    void unlock() {
        if (--depth_ > 0) return;
        owner_.store(std::thread::id(), std::memory_order_relaxed);
        mutex_.unlock();
    }

private:
    std::mutex mutex_;
    std::atomic<std::thread::id> owner_{};
    int depth_ = 0;
};

FileLayerLock& fileLayerLock();

using FileLayerGuard = std::lock_guard<FileLayerLock>;
