/*
 * Builds the program's menu and About box as constant tables and joins them with the shared string
 * table and meter dialog into one resource set. raskovelResources() is the way in: its first call
 * runs the functions for the menu and the dialogs, and later calls return the same set. The set
 * points to the menu and the dialogs, so these are function statics that live as long as it does.
 */
#include "resources/raskovel/raskovel_resources.h"

#include "platform/ui/window_core.h"
#include "raskovel/frame/window.h"
#include "resources/shared/control_styles.h"
#include "resources/shared/shared_resources.h"

namespace {

constexpr int kStaticId = -1;
// With SS_ICON a static control's text is read as the name of an icon resource, not shown.
constexpr const char* kProgramIconName = "RASKOVEL";

const MenuTemplate& raskovelMenu() {
    // The text after the tab in "&Index" is only displayed; the key works through an accelerator,
    // not through the menu.
    static const MenuTemplate menu{
        kRaskovelMenuName,
        {
            {MF_POPUP,
             0,
             "&File",
             {{MF_STRING, kCommandFileOpen, "&Open", {}}, {MF_STRING, frame::kCommandExit, "&Exit", {}}}},
            {MF_POPUP | MF_HELP,
             0,
             "&Help",
             {{MF_STRING, kCommandHelpIndex, "&Index\tShift+F1", {}},
              {MF_SEPARATOR, 0, "", {}},
              {MF_STRING, kCommandHelpAbout, "&About...", {}}}},
        }};
    return menu;
}

const DialogTemplate& aboutDialog() {
    // The OK button is centred by hand: (196 - 50) / 2 = 73. A change of kAboutWidth needs a new x
    // here.
    static const DialogTemplate dialog{
        kAboutDialogName,
        kAboutCaption,
        kBorlandDialogClass,
        WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME,
        40,
        30,
        kAboutWidth,
        kAboutHeight,
        nullptr,
        0,
        {
            {kStaticId, kShadeClass, "", kShadeStyle, 6, 6, 184, 54},
            {kStaticId, kStaticClass, kProgramIconName, kChildVisible | SS_ICON, 14, 18, 20, 20},
            {kStaticId, kStaticClass, "Fernwick\xAE For Windows", kCentredLabelStyle, 44, 18, 140, 10},
            {kStaticId, kStaticClass, "Version 1.06-02-01", kCentredLabelStyle, 44, 34, 140, 10},
            {kStaticId, kShadeClass, "", kShadeStyle, 0, 66, kAboutWidth, 2},
            {IDOK, kButtonClass, "&OK", kDefaultButtonStyle, 73, 74, 50, 14},
        }};
    return dialog;
}

}  // namespace

const ResourceSet& raskovelResources() {
    static const ResourceSet resources{
        {sharedStringTable()},
        {&aboutDialog(), &meterDialogTemplate()},
        {&raskovelMenu()},
    };
    return resources;
}
