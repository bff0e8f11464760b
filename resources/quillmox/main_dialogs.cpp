// The templates of the main dialog, Match Fields, Date Format and Static Data. Shades come first so
// that they lie behind the controls they frame.
#include "resources/quillmox/quillmox_resources.h"

#include "platform/ui/window_core.h"
#include "resources/shared/control_styles.h"

const DialogTemplate& mainDialogTemplate() {
    static const DialogTemplate dialog = {"DIALOG_1",
                                          "Quillmox",
                                          kBorlandDialogClass,
                                          WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME,
                                          18,
                                          18,
                                          245,
                                          109,
                                          nullptr,
                                          0,
                                          {
                                              {110, kButtonClass, "&Input File", kPushButtonStyle, 12, 17, 50, 16},
                                              {120, kButtonClass, "&Output File", kPushButtonStyle, 12, 60, 50, 16},
                                              {130, kStaticClass, "", kFileNameStyle, 12, 38, 150, 8},
                                              {140, kStaticClass, "", kFileNameStyle, 12, 81, 150, 8},
                                              {1, kButtonClass, "&Match Fields", kPushButtonStyle, 182, 22, 53, 21},
                                              {2, kButtonClass, "E&xit", kPushButtonStyle, 196, 59, 24, 14},
                                          }};
    return dialog;
}

const DialogTemplate& matchFieldsTemplate() {
    static const DialogTemplate dialog = {
        "LINKFIELD",
        "Match Fields",
        kBorlandDialogClass,
        WS_POPUP | WS_CAPTION | DS_MODALFRAME | DS_SYSMODAL,
        48,
        32,
        273,
        212,
        nullptr,
        0,
        {
            {109, kShadeClass, "", kShadeStyle, 0, 0, 274, 125},
            {110, kShadeClass, "", kShadeStyle, 1, 142, 217, 70},
            {-1, kStaticClass, "&Input File", kCentredLabelStyle, 15, 3, 90, 8},
            {210, kStaticClass, "Text", kFileNameStyle, 10, 18, 98, 8},
            {106, kListBoxClass, "", kListBoxStyle, 9, 29, 100, 80},
            {-1, kStaticClass, "O&utput File", kCentredLabelStyle, 169, 3, 90, 8},
            {220, kStaticClass, "Text", kFileNameStyle, 164, 18, 98, 9},
            {107, kListBoxClass, "", kListBoxStyle, 165, 29, 100, 80},
            {112, kButtonClass, "&Match", kPushButtonStyle, 120, 51, 33, 20},
            {113, kBorlandCheckClass, "&Don't Erase", kAutoCheckStyle, 27, 113, 54, 10},
            {-1, kStaticClass, "&Linked Fields", kCentredLabelStyle, 71, 133, 84, 9},
            {108, kListBoxClass, "", kListBoxStyle, 5, 145, 210, 65},
            {114, kButtonClass, "U&nMatch", kPushButtonStyle, 171, 128, 33, 11},
            {1, kButtonClass, "C&onvert", kDefaultButtonStyle, 229, 141, 34, 17},
            {2, kButtonClass, "&Cancel", kPushButtonStyle, 229, 167, 34, 17},
        }};
    return dialog;
}

const DialogTemplate& dateFormatTemplate() {
    static const DialogTemplate dialog = {
        "DATEDLG",
        "Date Format",
        "BorDLG",
        WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | DS_MODALFRAME,
        107,
        25,
        116,
        137,
        nullptr,
        0,
        {
            {107, kShadeClass, "", kShadeStyle, 9, 11, 100, 94},
            {301, kButtonClass, "Windows System Format", kAutoRadioStyle | WS_GROUP | WS_TABSTOP, 13, 16, 95, 12},
            {302, kButtonClass, "MM/DD/YYYY", kAutoRadioStyle, 13, 32, 95, 12},
            {303, kButtonClass, "DD/MM/YYYY", kAutoRadioStyle, 13, 50, 95, 12},
            {304, kButtonClass, "YYYY/MM/DD", kAutoRadioStyle, 13, 68, 95, 12},
            {-1, kStaticClass, "Default Century", kLabelStyle | WS_GROUP, 23, 87, 52, 8},
            {309, kEditClass, "", kEditStyle, 77, 85, 12, 12},
            {1, kButtonClass, "&OK", kDefaultButtonStyle, 23, 115, 24, 14},
            {2, kButtonClass, "&Cancel", kPushButtonStyle, 65, 115, 29, 14},
        }};
    return dialog;
}

const DialogTemplate& staticDataTemplate() {
    static const DialogTemplate dialog = {"INPUT_DLG",
                                          "Static Data",
                                          kBorlandDialogClass,
                                          WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SYSMODAL,
                                          95,
                                          65,
                                          167,
                                          73,
                                          nullptr,
                                          0,
                                          {
                                              {211, kShadeClass, "", kShadeStyle, 0, -1, 168, 45},
                                              {202, kShadeClass, "", kShadeStyle, 8, 14, 150, 20},
                                              {210, kStaticClass, "&Enter Static Data", kLabelStyle, 8, 4, 110, 8},
                                              {310, kEditClass, "", kEditStyle, 16, 18, 130, 12},
                                              {1, kButtonClass, "&OK", kDefaultButtonStyle, 36, 52, 35, 16},
                                              {2, kButtonClass, "&Cancel", kPushButtonStyle, 99, 52, 36, 16},
                                          }};
    return dialog;
}
