// The [Fernwick] section of the shared settings file Fernwick.Ini.
#pragma once

constexpr const char* kSettingsFileName = "Fernwick.Ini";
constexpr const char* kFernwickSection = "Fernwick";
constexpr const char* kDefaultDllExtKey = "DefaultDLLExt";
constexpr const char* kDefaultDllExt = ".DBF";
constexpr int kSettingsValueSize = 130;  // 129 characters and the terminator

// The extension (with its dot) of the default table type. The text lives in a buffer of the module
// that the next call overwrites; a caller that keeps it copies it.
const char* defaultDriverExtension();
