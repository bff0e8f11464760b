#include "platform/file/file_layer_lock.h"

FileLayerLock& fileLayerLock() {
    static auto* lock = new FileLayerLock;  // never destroyed: files may be closed during exit
    return *lock;
}
