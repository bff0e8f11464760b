// What each program does first, before its windows: the user's locale, writes past the file-size
// limit reported as failed writes, and the texts of --help and --version written to standard output.
#pragma once

#include <clocale>
#include <csignal>
#include <cstdio>
#include <string>

// Takes the user's locale for the character set, dates, the date order and the system's messages,
// while numbers keep "." decimals whatever it says: values are written and read as text in that
// form. The categories nothing here uses are left alone, so that a conversion from a script does not
// load the locale's every part.
inline void useUserLocale() {
    for (const int category : {LC_CTYPE, LC_TIME, LC_MESSAGES})
        std::setlocale(category, "");
}

// A write past the file-size limit (ulimit -f) fails with EFBIG, as one on a full disk fails, and is
// reported naming its file; by default the signal sent for it would end the program at that write,
// without a word.
inline void failWritesPastTheSizeLimit() { std::signal(SIGXFSZ, SIG_IGN); }

// Writes a text to standard output; 0 when it got there, 1 otherwise, as the program's exit code.
inline int printed(const std::string& text) {
    std::fputs(text.c_str(), stdout);
    return std::fflush(stdout) == 0 && std::ferror(stdout) == 0 ? 0 : 1;
}
