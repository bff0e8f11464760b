#include "plugins/vmq/status_text.h"

#include "plugins/vmq/vmq_driver.h"

#include <algorithm>
#include <cstring>

namespace vmq {
namespace {

struct Kept {
    std::int16_t status = 0;
    std::string words;
};

// A plain static: the programs call the driver from their one thread, and a thread-local block of
// a library that is unloaded again is left behind, where the leak checker's scan of it crashes.
Kept& kept() {
    static Kept last;
    return last;
}

}  // namespace

std::int16_t refuse(std::int16_t status, std::string words) {
    kept() = {status, std::move(words)};
    return status;
}

void warn(std::string words) { kept() = {0, std::move(words)}; }

void clearStatusText() { kept() = {}; }

const std::string& statusText(std::int16_t status) {
    static const std::string none;
    return kept().status == status ? kept().words : none;
}

}  // namespace vmq

std::int32_t GetStatusText(std::int16_t status, char* text, std::uint32_t size) {
    const std::string& words = vmq::statusText(status);
    if (text == nullptr || size == 0 || words.empty())
        return 0;
    const std::size_t length = std::min<std::size_t>(words.size(), size - 1);
    std::memcpy(text, words.data(), length);
    text[length] = 0;
    return 1;
}
