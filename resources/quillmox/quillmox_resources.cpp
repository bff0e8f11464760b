// Quillmox's resource set.
#include "resources/quillmox/quillmox_resources.h"

#include "resources/quillmox/quillmox_dialogs.h"
#include "resources/shared/shared_resources.h"

const ResourceSet& quillmoxResources() {
    static const ResourceSet resources = {
        {quillmoxStringTable(), sharedStringTable()},
        {&mainDialogTemplate(), &matchFieldsTemplate(), &dateFormatTemplate(), &staticDataTemplate(),
         &asciiOptionsTemplate(), &meterDialogTemplate()},
        {}};
    return resources;
}
