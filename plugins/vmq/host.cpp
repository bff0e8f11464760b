#include "plugins/vmq/host.h"

#include "plugins/vmq/vmq_driver.h"
#include "plugins/vmq/vmq_status.h"

#include <cstddef>

namespace vmq {
namespace {

const DriverHost* attached = nullptr;

}  // namespace

const DriverHost* host() { return attached; }

void noteValue(std::int32_t kind) {
    if (host() != nullptr && host()->noteValue != nullptr)
        host()->noteValue(kind);
}

bool hostHasFileVersion() {
    return attached != nullptr &&
           attached->size >= offsetof(DriverHost, fileVersion) + sizeof(DriverHost::fileVersion) &&
           attached->fileVersion != nullptr;
}

}  // namespace vmq

// A host older than the members the driver calls is refused.
std::int16_t AttachHost(const DriverHost* table) {
    constexpr std::uint32_t kNeededSize = offsetof(DriverHost, runNumber) + sizeof(DriverHost::runNumber);
    if (table == nullptr || table->version < 1 || table->size < kNeededSize)
        return vmq::kStatusInvalidParameter;
    vmq::attached = table;
    return 0;
}
