// File names as they come on Linux: a companion file (memo file, .cpg file, index) is found whatever
// the letter case of its name.
#pragma once

#include "platform/path/path_name.h"

#include <string>

namespace vmq {

// The name of the file in folder (or the current folder for "") whose name equals name without regard
// to case, as the host finds it: the exact spelling when it exists, else the first such name in
// sorted order; "" when none.
std::string findIgnoringCase(const std::string& folder, const std::string& name);
// A file beside a data file with the same stem, its extension ("dbt", "fpt", "mdx", ...) in the case
// of the data file's: the one of that exact name when it exists; else one of the name in other letters
// unless it is another table's (a data file named as it is lies beside it, b.dbt beside b.dbf for
// B.DBF); else that exact name, new.
std::string companionFileName(const std::string& dataFileName, const std::string& extension);
// The memo file of a data file: .fpt for FoxPro, else .dbt.
std::string memoFileNameFor(const std::string& dataFileName, bool foxMemo);
// The name of an open file, from the process's descriptor table ("" when it has none).
std::string nameOfDescriptor(int file);

}  // namespace vmq
