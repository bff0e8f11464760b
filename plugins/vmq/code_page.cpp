#include "plugins/vmq/code_page.h"

#include "plugins/vmq/vmq_driver.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

namespace vmq {
namespace {

struct Mark {
    std::uint8_t mark;
    std::int32_t codePage;
};

// The first byte listed for a code page is the one written.
constexpr Mark kMarks[] = {
    {0x01, 437},  {0x02, 850},  {0x03, 1252}, {0x04, 10000}, {0x08, 865},  {0x09, 437},  {0x0A, 850},  {0x0B, 437},
    {0x0D, 437},  {0x0E, 850},  {0x0F, 437},  {0x10, 850},   {0x11, 437},  {0x12, 850},  {0x13, 932},  {0x14, 850},
    {0x15, 437},  {0x16, 850},  {0x17, 865},  {0x18, 437},   {0x19, 437},  {0x1A, 850},  {0x1B, 437},  {0x1C, 863},
    {0x1D, 850},  {0x1F, 852},  {0x22, 852},  {0x23, 852},   {0x24, 860},  {0x25, 850},  {0x26, 866},  {0x37, 850},
    {0x40, 852},  {0x4D, 936},  {0x4E, 949},  {0x4F, 950},   {0x50, 874},  {0x57, 1252}, {0x58, 1252}, {0x59, 1252},
    {0x64, 852},  {0x65, 866},  {0x66, 865},  {0x67, 861},   {0x6A, 737},  {0x6B, 857},  {0x78, 950},  {0x79, 949},
    {0x7A, 936},  {0x7B, 932},  {0x7C, 874},  {0x7D, 1255},  {0x7E, 1256}, {0xC8, 1250}, {0xC9, 1251}, {0xCA, 1254},
    {0xCB, 1253}, {0xCC, 1257},
};

constexpr std::int32_t kUtf8 = 65001;
constexpr std::int32_t kLatin1 = 28591;

std::int32_t newCodePage = 0;

}  // namespace

std::int32_t codePageOfDriverByte(std::uint8_t mark) {
    for (const Mark& each : kMarks)
        if (each.mark == mark)
            return each.codePage;
    return 0;
}

std::uint8_t driverByteOfCodePage(std::int32_t codePage) {
    for (const Mark& each : kMarks)
        if (each.codePage == codePage)
            return each.mark;
    return 0;
}

std::int32_t codePageOfCpgText(const std::string& text) {
    std::string word;
    for (const char each : text) {
        const auto c = static_cast<unsigned char>(each);
        if (!std::isspace(c))
            word += static_cast<char>(std::toupper(c));
    }
    if (word == "UTF-8" || word == "UTF8")
        return kUtf8;
    if (word == "ISO-8859-1" || word == "ISO8859-1" || word == "88591" || word == "LATIN1")
        return kLatin1;
    for (const char* prefix : {"ANSI", "OEM", "CP", "WINDOWS-"}) {
        std::string lead(prefix);
        if (word.compare(0, lead.size(), lead) == 0) {
            word.erase(0, lead.size());
            break;
        }
    }
    if (word.empty() || word.size() > 5 || !std::all_of(word.begin(), word.end(), ::isdigit))
        return 0;
    return std::atoi(word.c_str());
}

void setNewTableCodePage(std::int32_t codePage) { newCodePage = codePage; }

// A code page without a byte of its own leaves the table saying nothing rather than naming another.
// A new table is marked Windows ANSI unless told otherwise.
std::uint8_t newTableDriverByte() {
    return driverByteOfCodePage(newCodePage != 0 ? newCodePage : kCodePageWindowsAnsi);
}

}  // namespace vmq

void SetNewTableCodePage(std::int32_t codePage) { vmq::setNewTableCodePage(codePage); }
