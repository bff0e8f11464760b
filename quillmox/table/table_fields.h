// A table's field list: the circular list of FieldNode the driver builds through the allocation
// callback (or addField makes), the field cursor, and the fields in order for finding one by its
// position. The list and everything in it belong to the table.
#pragma once

#include "contract/driver_contract.h"

#include <cstddef>
#include <cstdint>
#include <vector>

class TableFields {
public:
    TableFields() = default;
    ~TableFields() { release(head_); }
    TableFields(const TableFields&) = delete;
    TableFields& operator=(const TableFields&) = delete;

    // The list the driver's ReadHeader built takes the place of the one held, cursor on its first.
    void replace(FieldNode* read);
    // A field whose name an earlier field has, as another program may write a table, is named
    // apart so that it can be found: the name with "_1", "_2", ... after it, the first that no field
    // has in any case, cut to fit longest characters, as a new table names the fields it is given.
    // The names of the file are not changed.
    void nameApart(std::size_t longest);
    // Releases a list the driver built and the table did not take.
    static void release(FieldNode* head);
    // Where WriteHeader finds the list.
    FieldNode** list() { return &head_; }

    FieldNode* head() const { return head_; }
    FieldNode* current() const { return current_; }
    // Puts the cursor back where it was (a node of the list, or null).
    void setCurrent(FieldNode* node) { current_ = node; }
    // The current field's descriptor, or null.
    const FieldDescriptor* field() const { return current_ ? current_->descriptor : nullptr; }

    bool first();
    bool next();
    // The field of that name, a name written exactly so first, then one that differs only in case;
    // the cursor stays where it was when there is none.
    bool select(const char* name);
    bool selectNumber(std::int32_t number);
    // The position (0 first) of the field select(name) selects, or -1; the cursor stays.
    int position(const char* name) const;
    // Selects the field at a position without looking for its name; false, cursor unchanged, when
    // there is none at the position.
    bool selectAt(int position);
    // The current field's position in the list, or -1.
    int currentPosition();
    // The fields in order, made when first asked for after the list changed.
    const std::vector<FieldNode*>& order();
    // A field whose text lies in the record: not a memo, with text bits.
    static bool textInRecord(const FieldDescriptor& field) {
        return !(field.type & kFieldMemo) && (field.type & kFieldTextMask) != 0;
    }
    // Whether every field's text lies in the record, as order() found them.
    bool allTextsInRecord() {
        order();
        return allTextsInRecord_;
    }
    std::uint16_t count() const { return count_; }

    // The current field's name into out (size bytes, zero-filled after the name); false without one.
    bool name(char* out, std::size_t size) const;
    std::uint16_t length() const { return field() ? field()->length : 0; }
    std::uint32_t type() const { return field() ? field()->type : 0; }
    std::int16_t decimals() const { return field() ? static_cast<std::int16_t>(field()->decimals) : std::int16_t{-1}; }
    std::uint16_t keyFlag() const { return field() ? field()->keyFlag : 0; }
    // The current field's descriptor into out, its name and picture into out's buffers of nameSize
    // and pictureSize bytes; false without a current field.
    bool describe(FieldDescriptor* out, std::size_t nameSize, std::size_t pictureSize) const;
    // A copy of the descriptor, after the current field (the only field of an empty list), all
    // numbered again from 1; false when there is no memory for it.
    bool add(const FieldDescriptor& descriptor);

private:
    void countAll();

    FieldNode* head_ = nullptr;
    FieldNode* current_ = nullptr;
    std::uint16_t count_ = 0;
    // The fields in order, for selectAt; emptied whenever the list changes.
    std::vector<FieldNode*> order_;
    bool allTextsInRecord_ = false;  // set with order_
    // The position selectAt last chose, so that the field it left current is found at once.
    std::size_t chosenPosition_ = 0;
};
