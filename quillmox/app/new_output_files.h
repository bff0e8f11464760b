// The files a conversion makes of its output: the output itself and, beside it with its stem, its
// side files (.asd, .asf), memo files (.dbt, .fpt) and code page file (.cpg). Those that were not
// there when the conversion began are removed again when it ends before any record went across (an
// input refused, a layout refused), so that such a conversion leaves nothing behind.
#pragma once

#include <string>
#include <vector>

class NewOutputFiles {
public:
    // Notes which of the output's files are missing now.
    explicit NewOutputFiles(const std::string& outputName);
    // Removes those of them that are there now.
    void remove() const;

private:
    std::vector<std::string> missing_;
};
