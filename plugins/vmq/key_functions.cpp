// The key-file functions of the driver. A handle is a small number (1 and up) into the driver's table
// of open key files; CreateIndex gives one even when opening fails, so that GetKeyError can tell why.
#include "plugins/vmq/vmq_driver.h"

#include "plugins/vmq/key_tree.h"

#include <memory>
#include <vector>

using namespace vmq;

namespace {

std::vector<std::unique_ptr<KeyTree>>& openKeys() {
    static std::vector<std::unique_ptr<KeyTree>> keys;
    return keys;
}

KeyTree* treeOf(std::int32_t handle) {
    auto& keys = openKeys();
    if (handle < 1 || static_cast<std::size_t>(handle) > keys.size())
        return nullptr;
    return keys[static_cast<std::size_t>(handle) - 1].get();
}

std::int16_t positioned(KeyTree* tree, bool found, const KeyEntry& entry, char* key, std::uint32_t* recordNumber) {
    if (!found)
        return 0;
    tree->copyKey(entry, key);
    if (recordNumber != nullptr)
        *recordNumber = entry.record;
    return 1;
}

}  // namespace

std::int32_t CreateIndex(const char* fileName, std::int16_t keyLength, std::int16_t keyKind, std::int16_t fourth,
                         std::int16_t create) {
    auto tree = std::make_unique<KeyTree>();
    tree->open(fileName, keyLength, keyKind, create != 0);
    auto& keys = openKeys();
    for (std::size_t i = 0; i < keys.size(); ++i) {
        if (keys[i] == nullptr) {
            keys[i] = std::move(tree);
            return static_cast<std::int32_t>(i + 1);
        }
    }
    keys.push_back(std::move(tree));
    return static_cast<std::int32_t>(keys.size());
}

std::int16_t DeleteIndex(std::int32_t handle) {
    if (treeOf(handle) == nullptr)
        return kKeyErrorReading;
    openKeys()[static_cast<std::size_t>(handle) - 1].reset();
    return 0;
}

std::int16_t ClearKeyFile(std::int32_t handle) {
    KeyTree* tree = treeOf(handle);
    return tree != nullptr && tree->clear() ? 1 : 0;
}

std::int16_t GetKeyError(std::int32_t handle) {
    KeyTree* tree = treeOf(handle);
    return tree != nullptr ? tree->error() : kKeyErrorReading;
}

std::int16_t SetKeyError(std::int32_t handle, std::int16_t value) {
    KeyTree* tree = treeOf(handle);
    if (tree == nullptr)
        return kKeyErrorReading;
    tree->setError(value);
    return 0;
}

std::int16_t SetKeyDupes(std::int32_t handle, std::int16_t value) {
    KeyTree* tree = treeOf(handle);
    if (tree == nullptr)
        return kKeyErrorReading;
    tree->setDuplicates(value != 0);
    return 0;
}

std::int16_t AddKey(std::int32_t handle, const char* key, std::uint32_t recordNumber) {
    KeyTree* tree = treeOf(handle);
    return tree != nullptr && tree->add(tree->entryOf(key, recordNumber)) ? 1 : 0;
}

std::int16_t RemoveKey(std::int32_t handle, const char* key, std::uint32_t recordNumber) {
    KeyTree* tree = treeOf(handle);
    return tree != nullptr && tree->remove(tree->entryOf(key, recordNumber)) ? 1 : 0;
}

std::int16_t SearchExactKey(std::int32_t handle, const char* key, std::uint32_t recordNumber) {
    KeyTree* tree = treeOf(handle);
    return tree != nullptr && tree->searchExact(tree->entryOf(key, recordNumber)) ? 1 : 0;
}

std::int16_t SearchKey(std::int32_t handle, char* key, std::uint32_t* recordNumber) {
    KeyTree* tree = treeOf(handle);
    if (tree == nullptr)
        return 0;
    KeyEntry found;
    int result = tree->search(tree->entryOf(key, 0).key, found);
    if (result != 0)
        positioned(tree, true, found, key, recordNumber);
    return static_cast<std::int16_t>(result);
}

namespace {

// Moves the key file's cursor with one of the tree's moves and hands back where it stands.
std::int16_t moveTo(std::int32_t handle, bool (KeyTree::*move)(KeyEntry&), char* key, std::uint32_t* recordNumber) {
    KeyTree* tree = treeOf(handle);
    KeyEntry found;
    return tree != nullptr ? positioned(tree, (tree->*move)(found), found, key, recordNumber) : std::int16_t{0};
}

}  // namespace

std::int16_t FirstKey(std::int32_t handle, char* key, std::uint32_t* recordNumber) {
    return moveTo(handle, &KeyTree::first, key, recordNumber);
}

std::int16_t LastKey(std::int32_t handle, char* key, std::uint32_t* recordNumber) {
    return moveTo(handle, &KeyTree::last, key, recordNumber);
}

std::int16_t NextKey(std::int32_t handle, char* key, std::uint32_t* recordNumber) {
    return moveTo(handle, &KeyTree::next, key, recordNumber);
}

std::int16_t PreviousKey(std::int32_t handle, char* key, std::uint32_t* recordNumber) {
    return moveTo(handle, &KeyTree::previous, key, recordNumber);
}

std::int16_t SetKeyRecordCount(std::int32_t handle, std::uint32_t recordCount) {
    KeyTree* tree = treeOf(handle);
    return tree != nullptr && tree->commit(recordCount) ? 1 : 0;
}

std::int16_t GetKeyRecordCount(std::int32_t handle, std::uint32_t* recordCount) {
    KeyTree* tree = treeOf(handle);
    if (tree == nullptr || recordCount == nullptr || tree->error() != 0)
        return 0;
    *recordCount = tree->recordCount();
    return 1;
}

std::int32_t IsKeyFile(const char* fileName) { return KeyTree::isKeyFileAt(fileName) ? 1 : 0; }
