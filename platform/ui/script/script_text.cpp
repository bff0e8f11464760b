// Script words and transcript quoting.
#include "platform/ui/script/script_text.h"

#include <cstdio>

namespace {

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

int hexValue(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

// Reads a quoted word starting after its opening quote; at returns after the closing quote.
bool readQuoted(const std::string& line, std::size_t* at, std::string* word, std::string* error) {
    std::size_t i = *at;
    while (i < line.size() && line[i] != '"') {
        char c = line[i++];
        if (c != '\\') {
            *word += c;
            continue;
        }
        if (i >= line.size()) {
            break;
        }
        char e = line[i++];
        switch (e) {
        case '"': *word += '"'; break;
        case '\\': *word += '\\'; break;
        case 'n': *word += '\n'; break;
        case 'r': *word += '\r'; break;
        case 't': *word += '\t'; break;
        case 'x': {
            int high = i < line.size() ? hexValue(line[i]) : -1;
            int low = i + 1 < line.size() ? hexValue(line[i + 1]) : -1;
            if (high < 0 || low < 0) {
                *error = "bad \\x escape";
                return false;
            }
            *word += static_cast<char>(high * 16 + low);
            i += 2;
            break;
        }
        default: *error = std::string("unknown escape \\") + e; return false;
        }
    }
    if (i >= line.size()) {
        *error = "unterminated quote";
        return false;
    }
    *at = i + 1;
    return true;
}

}  // namespace

bool splitScriptLine(const std::string& line, std::vector<std::string>* words, std::string* error) {
    words->clear();
    std::size_t i = 0;
    while (i < line.size()) {
        if (isBlank(line[i])) {
            ++i;
            continue;
        }
        std::string word;
        if (line[i] == '"') {
            ++i;
            if (!readQuoted(line, &i, &word, error)) {
                return false;
            }
            if (i < line.size() && !isBlank(line[i])) {
                *error = "text after a closing quote";
                return false;
            }
        } else {
            while (i < line.size() && !isBlank(line[i])) {
                word += line[i++];
            }
        }
        words->push_back(word);
    }
    return true;
}

std::string quoteTranscriptText(const std::string& text) {
    std::string out = "\"";
    for (char c : text) {
        unsigned char u = static_cast<unsigned char>(c);
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\r': out += "\\r"; break;
        case '\n': out += "\\n"; break;
        case '\t': out += "\\t"; break;
        default:
            if (u < 32) {
                char hex[8];
                std::snprintf(hex, sizeof hex, "\\x%02X", u);
                out += hex;
            } else {
                out += c;
            }
        }
    }
    return out + "\"";
}
