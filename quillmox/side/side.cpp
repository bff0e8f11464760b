// What every side does the same way, through its own operations.
#include "quillmox/side/side.h"

#include "common/messages.h"
#include "platform/file/write_lock.h"
#include "platform/resources/resources.h"
#include "platform/ui/window_core.h"
#include "resources/quillmox/quillmox_string_ids.h"

void tellOutputInUse(const std::string& fileName) { showRunWarning(0, withArgument(kOutputInUseText, fileName)); }

// A refusal is shown here, so a caller that gets false need not report it again.
bool lockOutput(WriteLock& lock, const std::string& fileName) {
    if (lock.lock(fileName.c_str()))
        return true;
    tellOutputInUse(fileName);
    return false;
}

namespace {

void showRunMessage(HWND owner, const std::string& text, UINT style) {
    char caption[kCaptionedTextSize];
    LoadString(programInstance, kTextProgramCaption, caption, sizeof caption);
    MessageBox(owner, text.c_str(), caption, style);
}

}  // namespace

void showRunWarning(HWND owner, const std::string& text) { showRunMessage(owner, text, kRunWarningStyle); }

void showRunInformation(HWND owner, const std::string& text) { showRunMessage(owner, text, kRunInformationStyle); }

// Both buffers are sized from the side's own limits, plus one byte for the terminating zero.
bool Side::fieldAttributes(FieldAttributes& out) {
    std::vector<char> name(static_cast<std::size_t>(maxFieldNameLength()) + 1, '\0');
    std::vector<char> picture(static_cast<std::size_t>(maxPictureLength()) + 1, '\0');
    // Zeroed first, so decimals read 0 for a text file, which leaves that member as it is.
    FieldDescriptor descriptor{};
    descriptor.name = name.data();
    descriptor.picture = picture.data();
    if (!getFieldDescriptor(&descriptor))
        return false;
    // Only numbers are copied out, since the name and picture buffers end with this call.
    out = attributesOf(descriptor);
    return true;
}

FieldAttributes attributesOf(const FieldDescriptor& descriptor) {
    FieldAttributes attributes;
    attributes.number = descriptor.number;
    attributes.type = descriptor.type;
    attributes.length = descriptor.length;
    attributes.decimals = descriptor.decimals;
    attributes.keyFlag = descriptor.keyFlag;
    return attributes;
}

// fieldName reads the current field, so each name is taken before the walk moves on. A side
// without fields gives an empty list.
std::vector<std::string> Side::fieldNames() {
    std::vector<std::string> names;
    for (bool more = firstField(); more; more = nextField())
        names.push_back(fieldName());
    return names;
}

// Moves the field cursor and overwrites every value, so it has to come before a record's values
// are put.
void Side::clearRecord() {
    for (bool more = firstField(); more; more = nextField())
        putFieldText("");
}

// Stops at the shorter list. With three texts and positions 2 and -1, the first text goes to
// position 2, the second is skipped because no field is selected, and the third is ignored.
void Side::lendFieldTexts(const std::vector<std::string_view>& texts, const std::vector<int>& positions) {
    for (std::size_t i = 0; i < texts.size() && i < positions.size(); ++i)
        if (selectFieldAt(positions[i]))
            lendFieldText(texts[i]);
}
