// Core texts as FLTK shows them.
#pragma once

#include <string>

// Edit text between the core, which holds CR LF between the lines of a multi-line text, and FLTK,
// which holds LF.
std::string withoutCarriageReturns(const std::string& text);

// A label for an FLTK widget: lines split at LF, "@" (FLTK's symbol prefix) doubled so that it shows
// as it stands. "&" is left alone: widgets that draw a mnemonic (buttons, menus, static texts without
// SS_NOPREFIX) underline the letter after it and show "&&" as "&", the others show it as it stands.
std::string fltkLabel(const std::string& text);
