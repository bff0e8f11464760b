// Names of the structure files: the entry's name with its base cut to eight characters and the
// extension .N5X, and where that name lies inside the data set's folder.
#pragma once

#include <string>

// The structure file's name for an entry name, in the entry's own form: drive, directory and base
// name (leading blanks skipped, base cut to eight characters) with the extension .N5X.
// CUSTOMERS.DAT gives CUSTOMER.N5X, C:DATA\ORDERS.DAT gives C:DATA\ORDERS.N5X.
std::string structureFileName(const char* entryName);

// The host path, relative to the data set's folder, of a structure file name: a drive prefix is
// dropped and a backslash separates folders. False for a name that is absolute or climbs out of the
// folder.
bool folderRelativeName(const std::string& structureName, std::string& relative);
