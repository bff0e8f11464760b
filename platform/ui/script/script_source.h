// The lines of a scenario script, read one at a time as the program asks for them, so that a script
// may come through a pipe from a program that writes each line when it is time. Comment lines and
// blank lines are passed over.
#pragma once

#include <deque>
#include <istream>
#include <memory>
#include <string>
#include <vector>

struct ScriptLine {
    int number = 0;  // in the script file, from 1
    std::string text;
    std::vector<std::string> words;
    std::string error;  // why the line cannot be read, when it cannot
};

class ScriptSource {
public:
    explicit ScriptSource(std::unique_ptr<std::istream> in);

    // The next line without taking it; nullptr when the script is used up.
    const ScriptLine* peek();
    // Takes the next line; nullptr when the script is used up. A taken line stays valid for the
    // source's life.
    const ScriptLine* take();

private:
    bool readAhead();

    std::unique_ptr<std::istream> in_;
    int number_ = 0;
    bool pending_ = false;
    std::deque<ScriptLine> lines_;  // every line taken, and the pending one last
};
