#include "platform/file/file_layer_lock.h"

std::recursive_mutex& fileLayerLock() {
    static auto* lock = new std::recursive_mutex;  // never destroyed: files may be closed during exit
    return *lock;
}
