// Length-prefixed texts of the legacy files.
#pragma once

// Turns the length-prefixed text at the start of text into a zero-terminated one, in place: the
// characters move one byte towards the start and a zero follows them. A length byte of 128 or more
// gives the empty text; a length above capacity (the characters the field holds) is taken as
// capacity, so nothing outside the field is read or written.
char* pascalToCString(char* text, int capacity);
