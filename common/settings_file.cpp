/*
 * Looks up the default table extension in the settings file, with .DBF when the key is absent.
 */
#include "common/settings_file.h"

#include "platform/profile/profile.h"

const char* defaultDriverExtension() {
    static char value[kSettingsValueSize];
    GetPrivateProfileString(kFernwickSection, kDefaultDllExtKey, kDefaultDllExt, value, sizeof value,
                            kSettingsFileName);
    return value;
}
