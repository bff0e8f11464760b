#include "plugins/vmq/record_codec.h"

#include "plugins/vmq/byte_order.h"
#include "plugins/vmq/vmq_format.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

namespace vmq {
namespace {

// The memo block number written in digits (blanks and other bytes around them ignored).
std::uint64_t referenceNumber(const unsigned char* text, std::uint32_t width) {
    std::uint64_t number = 0;
    for (std::uint32_t i = 0; i < width; ++i) {
        if (text[i] >= '0' && text[i] <= '9') number = number * 10 + static_cast<std::uint64_t>(text[i] - '0');
    }
    return number;
}

void putReferenceDigits(unsigned char* buffer, std::uint64_t number) {
    char digits[32];
    std::snprintf(digits, sizeof digits, "%0*llu", static_cast<int>(kMemoReferenceWidth),
                  static_cast<unsigned long long>(number));
    std::memcpy(buffer, digits + std::strlen(digits) - kMemoReferenceWidth, kMemoReferenceWidth);
}

// Copies the field; a zero byte in it stands for a blank.
void copyText(unsigned char* to, const unsigned char* from, std::uint32_t width) {
    std::memcpy(to, from, width);
    unsigned char* const end = to + width;
    for (auto* zero = static_cast<unsigned char*>(std::memchr(to, 0, width)); zero != nullptr;
         zero = static_cast<unsigned char*>(std::memchr(zero, 0, static_cast<std::size_t>(end - zero))))
        *zero = ' ';
}

}  // namespace

void recordToBuffer(const TableLayout& layout, const unsigned char* stored, unsigned char* buffer) {
    buffer[0] = stored[0];
    for (const FieldLayout& field : layout.fields) {
        const unsigned char* from = stored + field.fileOffset;
        unsigned char* to = buffer + field.bufferOffset;
        switch (field.kind) {
            case FieldKind::Date:
                std::memcpy(to, from, kDateWidth);
                std::memset(to + kDateWidth, ' ', kDateTextWidth - kDateWidth);
                break;
            case FieldKind::Memo:
                putReferenceDigits(to, referenceNumber(from, field.fileWidth));
                break;
            case FieldKind::BinaryMemo:
                putReferenceDigits(to, getLittle32(from));
                break;
            default:
                std::memcpy(to, from, field.fileWidth);
                break;
        }
    }
}

void bufferToRecord(const TableLayout& layout, const unsigned char* buffer, unsigned char* stored) {
    stored[0] = buffer[0] == static_cast<unsigned char>(kDeletedMark) ? kDeletedMark : kLiveMark;
    for (const FieldLayout& field : layout.fields) {
        const unsigned char* from = buffer + field.bufferOffset;
        unsigned char* to = stored + field.fileOffset;
        switch (field.kind) {
            case FieldKind::Memo: {
                std::uint64_t number = referenceNumber(from, kMemoReferenceWidth);
                std::memset(to, ' ', field.fileWidth);
                if (number == 0) break;
                char digits[32];
                int length = std::snprintf(digits, sizeof digits, "%llu", static_cast<unsigned long long>(number));
                if (static_cast<std::uint32_t>(length) <= field.fileWidth)
                    std::memcpy(to + field.fileWidth - length, digits, static_cast<std::size_t>(length));
                break;
            }
            case FieldKind::BinaryMemo:
                putLittle32(to, static_cast<std::uint32_t>(referenceNumber(from, kMemoReferenceWidth)));
                break;
            case FieldKind::Other:
                std::memcpy(to, from, field.fileWidth);
                break;
            default:
                copyText(to, from, field.fileWidth);
                break;
        }
    }
}

}  // namespace vmq
