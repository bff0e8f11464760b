#include "raskovel/converter_texts.h"

#include "common/messages.h"

std::string converterText(const char* format, const std::string& argument) {
    std::string text(format);
    const std::size_t at = text.find("%s");
    if (at != std::string::npos) {
        text.replace(at, 2, argument);
    }
    return text;
}

void showConverterMessage(const char* format, const std::string& argument) {
    messageBox(0, converterText(format, argument).c_str(), kConverterMessageStyle);
}
