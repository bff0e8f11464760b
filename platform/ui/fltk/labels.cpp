#include "platform/ui/fltk/labels.h"

std::string withoutCarriageReturns(const std::string& text)
{
    std::string lines;
    lines.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
            continue;
        }
        lines += text[i];
    }
    return lines;
}

std::string fltkLabel(const std::string& text)
{
    std::string label;
    for (char c : withoutCarriageReturns(text)) {
        if (c == '@') {
            label += c;
        }
        label += c;
    }
    return label;
}
