// Profile (INI) files in the settings directory.
//
// Sections and keys compare without regard to case; values are trimmed of surrounding blanks; a
// missing file, section or key gives the default. A write keeps every other line of the file and
// replaces the file atomically (a new file renamed over the old one). A file name without a folder
// lives in the settings directory, under whatever case its name has there. A file that cannot be
// read gives the defaults, and is never replaced by a write. A write whose section, key or value
// holds a line break (or would read back as another line kind) is refused, so that no value can
// add lines of its own to the file.
#pragma once

#include "platform/win/win_types.h"

#include <string>

// The settings directory: $FERNWICK_WINDIR when set, else $XDG_CONFIG_HOME/fernwick, else
// ~/.config/fernwick. It plays the part of the Windows directory and holds WIN.INI.
std::string settingsDirectory();

// The name of the system profile, read by GetProfileInt and GetProfileString.
constexpr const char* kSystemProfileName = "WIN.INI";

// Where a profile that cannot be written stands: the settings directory when it cannot be made,
// searched, listed or written in, else the profile file when it is not a readable and writable file
// (a folder of that name, for example); empty when nothing stands in the way. Asked after a write
// failed, to tell the user which folder or file to look at.
std::string unusableProfilePath(const char* fileName);

// Copies at most size - 1 characters of the value (or the default) into out; returns the count.
// A null key lists the section's keys, a null section the sections, each ended by a zero and the
// list by a second one. Nothing is written when size is 0 or less.
int GetPrivateProfileString(const char* section, const char* key, const char* defaultValue, char* out, int size,
                            const char* fileName);
// Writes key=value into the section, creating file and section when missing; a null value removes the
// key and a null key the whole section. False when the file cannot be written.
BOOL WritePrivateProfileString(const char* section, const char* key, const char* value, const char* fileName);
// The value's leading decimal number (0 when it has none), or the default when the key is missing.
int GetPrivateProfileInt(const char* section, const char* key, int defaultValue, const char* fileName);
int GetProfileInt(const char* section, const char* key, int defaultValue);
int GetProfileString(const char* section, const char* key, const char* defaultValue, char* out, int size);
