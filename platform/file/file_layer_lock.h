// The one lock of the file layer (handles, file contents and change watches); it may be taken again
// by the thread that holds it.
#pragma once

#include <mutex>

std::recursive_mutex& fileLayerLock();

using FileLayerGuard = std::lock_guard<std::recursive_mutex>;
