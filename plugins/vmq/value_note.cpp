#include "plugins/vmq/value_note.h"

#include "plugins/vmq/host.h"

namespace vmq {

void noteValue(std::int32_t kind) {
    if (host() != nullptr && host()->noteValue != nullptr) host()->noteValue(kind);
}

}  // namespace vmq
