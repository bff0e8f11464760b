// Quillmox's resource set, and its own texts.
#include "resources/quillmox/quillmox_resources.h"

#include "resources/shared/shared_resources.h"

// Each id has a constant of the same number in quillmox_string_ids.h or common/messages.h, so the
// two must change together. Texts with %s or %ld are format strings whose placeholder has to keep
// fitting the argument passed with it.
const std::vector<StringResource>& quillmoxStringTable() {
    static const std::vector<StringResource> table = {
        {594, "XBASE"},
        {595, ".DBF"},
        {596, "VMQ.DLL"},
        {1002, "Common Dialog Error# %ld"},
        {5001, "Quillmox is already running."},
        {5002, "Unable to Load Library: %s."},
        {5003, "ASCII Input File Cannot Be Empty."},
        {5006, "Cannot Open File: %s."},
        {5007, "Quillmox"},
        {5008, "Bwcc.DLL"},
        {5010, "Select Input File"},
        {5011, "Select Output File"},
        {5012, "Input File Must Be Specified"},
        {5013, "Output File Must Be Specified"},
        {5014, "File Names Must Be Different"},
        {5015, "No Fields Selected"},
        {5017, "Static Data..."},
        {5018, "System Date();"},
        {5019, "System Time();"},
        {5020, "No Fields Specified"},
        {5022, "Reconfigure Successful"},
        {5023, "Delete Existing Records in Output File ?"},
    };
    return table;
}

const ResourceSet& quillmoxResources() {
    // The templates are held by address, so each template function must return an object that
    // outlives the set, as meterDialogTemplate does with its static. The empty last list is where
    // Raskovel's set has its menu.
    static const ResourceSet resources = {{quillmoxStringTable(), sharedStringTable()},
                                          {&mainDialogTemplate(), &matchFieldsTemplate(), &dateFormatTemplate(),
                                           &staticDataTemplate(), &asciiOptionsTemplate(), &meterDialogTemplate()},
                                          {}};
    return resources;
}
