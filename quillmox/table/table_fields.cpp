/*
 * Keeps a table's fields as a circular, doubly linked list and moves one cursor, current_, through
 * it. The lookups that select, the count and the ordered view are all built on first() and next();
 * since these move the shared cursor, a method that must leave the selection alone saves it and
 * puts it back. order_ is a cache of the same nodes: replace() and add() empty it, and order()
 * rebuilds it on the next request. Selecting by position uses that cache, while looking up a name
 * or number walks the list itself.
 */
#include "quillmox/table/table_fields.h"

#include "quillmox/driver/driver_library.h"
#include "quillmox/table/heap_block.h"

#include <strings.h>

#include <algorithm>
#include <cstring>
#include <string>

namespace {
// A missing descriptor or name reads as "", so callers compare without null checks. Such a field
// is never found by name, because select() and position() refuse an empty name.
const char* nameOf(const FieldNode* node) {
    return node && node->descriptor && node->descriptor->name ? node->descriptor->name : "";
}

// Copies at most size - 1 characters of text into out and zero-fills the rest of its size bytes.
void copyText(char* out, const char* text, std::size_t size) {
    if (!out || size == 0)
        return;
    std::strncpy(out, text ? text : "", size - 1);
    out[size - 1] = '\0';
}
}  // namespace

void TableFields::release(FieldNode* head) {
    FieldNode* node = head;
    while (node) {
        FieldNode* next = node->next;
        if (node->descriptor) {
            releaseForDriver(node->descriptor->name);
            releaseForDriver(node->descriptor->picture);
            releaseForDriver(node->descriptor);
        }
        releaseForDriver(node);
        // Only the address of head matters here, its node having been released in the first pass.
        // A null next ends the loop too, so a list not closed into a circle is also released.
        node = next == head ? nullptr : next;
    }
}

void TableFields::replace(FieldNode* read) {
    release(head_);
    head_ = read;
    // The cache points at the nodes just released, so it must be emptied before anything asks for
    // a position.
    order_.clear();
    current_ = head_;
    countAll();
}

void TableFields::nameApart(std::size_t longest) {
    const std::vector<FieldNode*> fields = order();
    const auto taken = [&fields](const std::string& name) {
        return std::any_of(fields.begin(), fields.end(),
                           [&name](const FieldNode* node) { return strcasecmp(nameOf(node), name.c_str()) == 0; });
    };
    for (std::size_t i = 1; i < fields.size(); ++i) {
        const std::string given = nameOf(fields[i]);
        // The comparison is exact: NAME and name both keep their names, since select() can tell
        // them apart. Only the later of two identical names is changed, so the first keeps its
        // own.
        const bool named = std::any_of(fields.begin(), fields.begin() + static_cast<std::ptrdiff_t>(i),
                                       [&given](const FieldNode* node) { return given == nameOf(node); });
        if (!named || given.empty())
            continue;
        std::string name;
        // The empty name forces the first pass. With NAME, NAME, NAME_1 the second field tries
        // NAME_1, finds it taken by the third, and becomes NAME_2.
        for (unsigned suffix = 1; name.empty() || taken(name); ++suffix) {
            const std::string tail = "_" + std::to_string(suffix);
            // The name is cut to make room for the tail: with longest 10, CUSTOMERNO and "_1" give
            // CUSTOMER_1, and a two-digit suffix leaves seven characters of the name.
            name = given.substr(0, longest > tail.size() ? longest - tail.size() : 0) + tail;
        }
        char* renamed = duplicateString(name.c_str());
        // Without memory the field keeps the name it shares; the old string is released only once
        // its replacement exists.
        if (renamed == nullptr)
            continue;
        releaseForDriver(fields[i]->descriptor->name);
        fields[i]->descriptor->name = renamed;
    }
}

bool TableFields::first() {
    if (!head_)
        return false;
    current_ = head_;
    return true;
}

bool TableFields::next() {
    // Reaching head_ again means the circle is complete. The cursor then stays on the last field
    // instead of wrapping round.
    if (!current_ || !current_->next || current_->next == head_)
        return false;
    current_ = current_->next;
    return true;
}

bool TableFields::select(const char* name) {
    if (!name || !*name)
        return false;
    // A name written exactly so wins over one that differs only in case, so that a table holding
    // both NAME and name reaches each of them.
    FieldNode* const kept = current_;
    FieldNode* otherCase = nullptr;
    if (first()) {
        do {
            if (std::strcmp(nameOf(current_), name) == 0)
                return true;
            if (!otherCase && strcasecmp(nameOf(current_), name) == 0)
                otherCase = current_;
        } while (next());
    }
    // Reached only after the whole list held no exact match. Of several names differing only in
    // case, the first in list order was remembered.
    current_ = otherCase ? otherCase : kept;
    return otherCase != nullptr;
}

int TableFields::position(const char* name) const {
    if (!name || !*name || !head_)
        return -1;
    int otherCase = -1;
    int position = 0;
    for (const FieldNode* node = head_;; ++position) {
        if (std::strcmp(nameOf(node), name) == 0)
            return position;
        if (otherCase < 0 && strcasecmp(nameOf(node), name) == 0)
            otherCase = position;
        if (!node->next || node->next == head_)
            return otherCase;
        node = node->next;
    }
}

const std::vector<FieldNode*>& TableFields::order() {
    if (!order_.empty() || !head_)
        return order_;
    FieldNode* const kept = current_;
    first();
    do
        order_.push_back(current_);
    while (next());
    current_ = kept;
    allTextsInRecord_ = std::all_of(order_.begin(), order_.end(), [](const FieldNode* node) {
        return node->descriptor && textInRecord(*node->descriptor);
    });
    return order_;
}

int TableFields::currentPosition() {
    order();
    // Both tests are needed: the list may have been replaced or the cursor moved by other means
    // since selectAt() chose this position. When either fails, the node is searched for.
    if (chosenPosition_ < order_.size() && order_[chosenPosition_] == current_)
        return static_cast<int>(chosenPosition_);
    const auto found = std::find(order_.begin(), order_.end(), current_);
    return found == order_.end() ? -1 : static_cast<int>(found - order_.begin());
}

bool TableFields::selectAt(int position) {
    order();
    if (position < 0 || static_cast<std::size_t>(position) >= order_.size())
        return false;
    chosenPosition_ = static_cast<std::size_t>(position);
    current_ = order_[chosenPosition_];
    return true;
}

bool TableFields::selectNumber(std::int32_t number) {
    FieldNode* const kept = current_;
    if (first()) {
        do {
            if (current_->descriptor && current_->descriptor->number == number)
                return true;
        } while (next());
    }
    current_ = kept;
    return false;
}

void TableFields::countAll() {
    FieldNode* const kept = current_;
    count_ = 0;
    if (first()) {
        do
            ++count_;
        while (next());
    }
    current_ = kept;
}

bool TableFields::name(char* out, std::size_t size) const {
    if (!current_)
        return false;
    copyText(out, nameOf(current_), size);
    return true;
}

bool TableFields::describe(FieldDescriptor* out, std::size_t nameSize, std::size_t pictureSize) const {
    if (!field() || !out)
        return false;
    const FieldDescriptor& described = *field();
    // The members are copied singly because out->name and out->picture already point at the
    // caller's buffers; assigning the whole structure would overwrite those pointers.
    copyText(out->name, described.name, nameSize);
    copyText(out->picture, described.picture, pictureSize);
    out->number = described.number;
    out->type = described.type;
    out->length = described.length;
    out->decimals = described.decimals;
    out->keyFlag = described.keyFlag;
    return true;
}

bool TableFields::add(const FieldDescriptor& descriptor) {
    auto* node = static_cast<FieldNode*>(allocateForDriver(kAllocateNode, sizeof(FieldNode)));
    auto* copy = static_cast<FieldDescriptor*>(allocateForDriver(kAllocateDescriptor, sizeof(FieldDescriptor)));
    if (!node || !copy) {
        releaseForDriver(node);
        releaseForDriver(copy);
        return false;
    }
    std::memcpy(copy, &descriptor, sizeof(FieldDescriptor));
    // The copied structure still holds the caller's string pointers. They are replaced by
    // duplicates because release() frees both strings with the node.
    copy->name = duplicateString(descriptor.name);
    copy->picture = duplicateString(descriptor.picture);
    node->descriptor = copy;
    if (current_) {
        node->next = current_->next;
        node->previous = current_;
        // The old successor must be linked back before current_->next is overwritten. In a list of
        // one field that successor is current_ itself, so both its links end up at the new node.
        current_->next->previous = node;
        current_->next = node;
    } else {
        node->next = node;
        node->previous = node;
        head_ = node;
    }
    current_ = node;
    order_.clear();
    ++count_;
    // Inserting after field 1 of 3 makes the new field 2 and turns the old 2 and 3 into 3 and 4.
    // Offsets are cleared because they described the layout without the new field.
    std::int32_t number = 0;
    FieldNode* renumbered = head_;
    do {
        renumbered->descriptor->number = ++number;
        renumbered->offset = 0;
        renumbered = renumbered->next;
    } while (renumbered != head_);
    return true;
}
