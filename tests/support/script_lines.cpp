/*
 * Each function returns one complete line, a verb, the decimal id and any text unquoted, ended by
 * a newline, so that results can be joined into a script.
 */
#include "tests/support/script_lines.h"

std::string click(int control) { return "click " + std::to_string(control) + "\n"; }

std::string selectEntry(int list, std::string_view text) {
    return "select " + std::to_string(list) + " " + std::string(text) + "\n";
}

std::string doubleClick(int list) { return "dblclick " + std::to_string(list) + "\n"; }

std::string type(int control, std::string_view text) {
    return "type " + std::to_string(control) + " " + std::string(text) + "\n";
}

std::string menu(unsigned command) { return "menu " + std::to_string(command) + "\n"; }
