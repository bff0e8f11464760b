#include "platform/ui/script/script_source.h"

#include "platform/ui/script/script_text.h"

ScriptSource::ScriptSource(std::unique_ptr<std::istream> in) : in_(std::move(in)) {}

bool ScriptSource::readAhead() {
    if (pending_) {
        return true;
    }
    std::string text;
    while (in_ && std::getline(*in_, text)) {
        ++number_;
        if (!text.empty() && text.back() == '\r') {
            text.pop_back();
        }
        std::size_t first = text.find_first_not_of(" \t");
        if (first == std::string::npos || text[first] == '#') {
            continue;
        }
        ScriptLine line;
        line.number = number_;
        line.text = text;
        splitScriptLine(text, &line.words, &line.error);
        lines_.push_back(std::move(line));
        pending_ = true;
        return true;
    }
    return false;
}

const ScriptLine* ScriptSource::peek() { return readAhead() ? &lines_.back() : nullptr; }

const ScriptLine* ScriptSource::take() {
    if (!readAhead()) {
        return nullptr;
    }
    pending_ = false;
    return &lines_.back();
}
