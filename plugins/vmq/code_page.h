// Code pages of tables: the language-driver byte of the header (offset 29), and the .cpg file some
// programs write beside a table whose byte says nothing.
#pragma once

#include "contract/driver_contract.h"

#include <cstdint>
#include <string>

namespace vmq {

// The Windows code page of a language-driver byte, 0 for 0 or a byte this driver does not know.
std::int32_t codePageOfDriverByte(std::uint8_t mark);
// The language-driver byte of a code page, 0 for one without a byte.
std::uint8_t driverByteOfCodePage(std::int32_t codePage);
// The code page a .cpg file's text names ("1252", "CP1252", "ANSI 1252", "OEM 850", "UTF-8",
// "ISO-8859-1"), 0 for none.
std::int32_t codePageOfCpgText(const std::string& text);

// The code page the next new table is marked with (WriteHeader of a table not emptied); 0 for the
// driver's own choice, Windows ANSI.
void setNewTableCodePage(std::int32_t codePage);
std::uint8_t newTableDriverByte();

}  // namespace vmq
