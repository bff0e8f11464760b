// The text forms of scenario scripts and transcripts: splitting a script line into words, and
// quoting a text for the transcript.
#pragma once

#include <string>
#include <vector>

// Splits a line into words separated by blanks; a word in double quotes may hold blanks and the
// escapes \" \\ \n \r \t \xHH. False (with the reason) for an unterminated quote or a bad escape.
bool splitScriptLine(const std::string& line, std::vector<std::string>* words, std::string* error);

// The text in double quotes: " and \ as \" and \\, CR, LF and tab as \r \n \t, other bytes below 32
// as \xHH, everything else byte for byte.
std::string quoteTranscriptText(const std::string& text);
