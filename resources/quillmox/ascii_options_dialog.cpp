// The ASCII File Format Options template: the file-type buttons, the delimited group (300 to 320) and
// the fixed-length group (400 to 415), which share one area, the character set and the decimal comma
// beside them, and OK and Cancel.
#include "resources/quillmox/quillmox_resources.h"

#include "platform/ui/window_core.h"
#include "resources/shared/control_styles.h"

namespace {
constexpr DWORD kFirstRadio = kAutoRadioStyle | WS_GROUP | WS_TABSTOP;
constexpr DWORD kOneCharacterEdit = kEditStyle | WS_GROUP;
constexpr DWORD kUpperCaseLines = kMultiLineEditStyle | ES_UPPERCASE;
}  // namespace

const DialogTemplate& asciiOptionsTemplate() {
    static const DialogTemplate dialog = {
        "ASCIIOPTIONS",
        "ASCII File Format Options",
        "Bordlg",
        WS_POPUP | WS_CAPTION | DS_MODALFRAME | DS_SYSMODAL,
        47,
        19,
        333,
        306,
        nullptr,
        0,
        {
            {-1, kShadeClass, "", kShadeStyle, 7, 5, 230, 40},
            {-1, kShadeClass, "", kShadeStyle, 18, 20, 200, 20},
            {-1, kStaticClass, "File Type:", kLabelStyle, 14, 9, 80, 8},
            {297, kBorlandRadioClass, "&Delimitted", kFirstRadio, 30, 26, 70, 10},
            {298, kBorlandRadioClass, "Fi&xed Length", kAutoRadioStyle, 138, 25, 60, 10},

            {311, kShadeClass, "", kShadeStyle | WS_GROUP, 7, 50, 230, 40},
            {312, kShadeClass, "", kShadeStyle, 18, 65, 200, 20},
            {310, kStaticClass, "Delimitted Fields:", kLabelStyle, 14, 55, 90, 8},
            {300, kBorlandRadioClass, "Cha&racter Fields", kFirstRadio, 30, 70, 83, 10},
            {301, kBorlandRadioClass, "&All Fields", kAutoRadioStyle, 138, 70, 56, 10},
            {320, kBorlandCheckClass, "Fir&st line holds field names", kAutoCheckStyle | WS_GROUP, 108, 55, 124, 10},
            {314, kShadeClass, "", kShadeStyle | WS_GROUP, 7, 98, 230, 40},
            {315, kShadeClass, "", kShadeStyle, 18, 113, 200, 20},
            {313, kStaticClass, "Fields Separated By:", kLabelStyle, 14, 103, 100, 10},
            {302, kBorlandRadioClass, "Commas &,", kFirstRadio, 30, 118, 47, 10},
            {303, kBorlandRadioClass, "Dots &.", kAutoRadioStyle, 88, 118, 32, 10},
            {304, kBorlandRadioClass, "Ot&her", kAutoRadioStyle, 138, 118, 32, 10},
            {319, kBorlandRadioClass, "Ta&bs", kAutoRadioStyle, 138, 103, 32, 10},
            {305, kEditClass, "", kOneCharacterEdit, 178, 117, 20, 12},
            {316, kShadeClass, "", kShadeStyle | WS_GROUP, 7, 148, 230, 40},
            {318, kShadeClass, "", kShadeStyle, 18, 163, 200, 20},
            {317, kStaticClass, "Fields Delimited By:", kLabelStyle, 14, 153, 70, 8},
            {306, kBorlandRadioClass, "&Quotes", kFirstRadio, 30, 169, 40, 10},
            {307, kBorlandRadioClass, "&Nothing", kAutoRadioStyle, 88, 168, 40, 10},
            {308, kBorlandRadioClass, "Oth&er", kAutoRadioStyle, 138, 168, 32, 10},
            {309, kEditClass, "", kOneCharacterEdit, 178, 167, 20, 12},

            {-1, kStaticClass, "", kFrameStyle | WS_GROUP, 4, 47, 236, 144},
            {408, kShadeClass, "", kShadeStyle, 37, 57, 150, 30},
            {412, kShadeClass, "", kShadeStyle, 37, 96, 150, 90},
            {413, kShadeClass, "", kShadeStyle, 41, 105, 50, 19},
            {414, kShadeClass, "", kShadeStyle, 96, 105, 42, 20},
            {415, kShadeClass, "", kShadeStyle, 143, 105, 40, 20},
            {400, kStaticClass, "Record #", kLabelStyle, 43, 61, 40, 8},
            {401, kStaticClass, "", kLabelStyle, 83, 61, 40, 8},
            {402, kEditClass, "", kEditStyle | ES_READONLY, 41, 71, 140, 12},
            {403, kButtonClass, "&First", kPushButtonStyle, 200, 55, 24, 14},
            {404, kButtonClass, "&Next", kPushButtonStyle, 200, 77, 24, 14},
            {409, kStaticClass, "F&ield Name:", kLabelStyle, 43, 112, 40, 8},
            {405, kEditClass, "", kUpperCaseLines, 41, 131, 49, 50},
            {410, kStaticClass, "&Length:", kLabelStyle, 102, 112, 27, 8},
            {406, kEditClass, "", kMultiLineEditStyle, 97, 131, 40, 50},
            {411, kStaticClass, "&Type:", kLabelStyle, 147, 112, 30, 8},
            {407, kEditClass, "", kUpperCaseLines, 144, 131, 39, 50},

            {334, kShadeClass, "", kShadeStyle | WS_GROUP, 243, 47, 86, 78},
            {330, kStaticClass, "Character Set:", kLabelStyle, 249, 53, 70, 8},
            {331, kBorlandRadioClass, "&Windows ANSI", kFirstRadio, 255, 68, 68, 10},
            {332, kBorlandRadioClass, "DOS (&850)", kAutoRadioStyle, 255, 82, 68, 10},
            {333, kBorlandRadioClass, "&UTF-8", kAutoRadioStyle, 255, 96, 68, 10},
            {336, kBorlandRadioClass, "UTF-1&6", kAutoRadioStyle, 255, 110, 68, 10},
            {335, kBorlandCheckClass, "Decimal co&mma", kAutoCheckStyle | WS_GROUP | WS_TABSTOP, 249, 131, 78, 10},

            {1, kButtonClass, "&OK", kDefaultButtonStyle, 38, 195, 40, 14},
            {2, kButtonClass, "&Cancel", kPushButtonStyle, 155, 195, 50, 14},

            {420, kStaticClass, "Preview of the first records (marked: values the transfer changes):",
             kLabelStyle | SS_NOPREFIX, 7, 214, 320, 8},
            {421, kGridClass, "", kChildVisible | WS_BORDER, 7, 224, 320, 78},
        }};
    return dialog;
}
