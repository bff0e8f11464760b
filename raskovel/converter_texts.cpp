/*
 * Fills one argument into a message and shows it.
 */
#include "raskovel/converter_texts.h"

#include "common/messages.h"

void showConverterMessage(const char* format, const std::string& argument) {
    messageBox(0, withArgument(format, argument).c_str(), kConverterMessageStyle);
}
