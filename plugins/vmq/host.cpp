#include "plugins/vmq/host.h"

#include "plugins/vmq/vmq_driver.h"
#include "plugins/vmq/vmq_status.h"

namespace vmq {
namespace {

const DriverHost* attached = nullptr;
DriverContext* attachedContext = nullptr;

}  // namespace

const DriverHost* host() { return attached; }

DriverContext* hostContext() { return attachedContext; }

void noteValue(std::int32_t kind) {
    if (host() != nullptr)
        host()->noteValue(hostContext(), kind);
}

}  // namespace vmq

// A table of another contract version is refused.
std::int16_t AttachHost(const DriverHost* table, DriverContext* context) {
    if (table == nullptr || table->version != kDriverContractVersion)
        return vmq::kStatusInvalidParameter;
    vmq::attached = table;
    vmq::attachedContext = context;
    return 0;
}
