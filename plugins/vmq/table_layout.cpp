#include "plugins/vmq/table_layout.h"

#include <memory>

namespace vmq {
namespace {

std::vector<std::unique_ptr<TableLayout>>& layouts() {
    static std::vector<std::unique_ptr<TableLayout>> registered;
    return registered;
}

}  // namespace

const FieldLayout* TableLayout::nullFlags() const {
    for (const FieldLayout& field : fields)
        if (field.kind == FieldKind::NullFlags)
            return &field;
    return nullptr;
}

std::uint32_t registerLayout(const TableLayout& layout) {
    auto& registered = layouts();
    for (std::size_t i = 0; i < registered.size(); ++i) {
        if (*registered[i] == layout)
            return static_cast<std::uint32_t>(i + 1);
    }
    registered.push_back(std::make_unique<TableLayout>(layout));
    return static_cast<std::uint32_t>(registered.size());
}

const TableLayout* findLayout(std::uint32_t handle) {
    const auto& registered = layouts();
    if (handle == 0 || handle > registered.size())
        return nullptr;
    return registered[handle - 1].get();
}

}  // namespace vmq
