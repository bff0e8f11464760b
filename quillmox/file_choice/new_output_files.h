// The files a transfer makes of its output: the output itself and, beside it with its stem, its
// side files (.asd, .asf), memo files (.dbt, .fpt) and code page file (.cpg). Those that were not
// there when the output was chosen are removed again when no run carried records into it (an input
// refused, a layout refused, Match Fields cancelled), so that such a run leaves nothing behind.
#pragma once

#include <string>
#include <vector>

class NewOutputFiles {
public:
    // Notes which of the output's files are missing now.
    explicit NewOutputFiles(const std::string& outputName);
    const std::string& outputName() const { return outputName_; }
    // Removes those of them that are there now.
    void remove() const;

private:
    std::string outputName_;
    std::vector<std::string> missing_;
};
