// Raskovel's resources: the "RASKOVEL" menu, the About box and the shared string table and meter.
#pragma once

#include "platform/resources/resources.h"

constexpr const char* kRaskovelMenuName = "RASKOVEL";
constexpr UINT kCommandFileOpen = 24330;
constexpr UINT kCommandHelpIndex = 200;
constexpr UINT kCommandHelpAbout = 201;
// File, Exit carries the application framework's exit command (frame::kCommandExit).

constexpr const char* kAboutDialogName = "ABOUT_DIALOG";
constexpr const char* kAboutCaption = "About Fernwick";
constexpr int kAboutWidth = 196;  // dialog units
constexpr int kAboutHeight = 96;

// Registers the set as the program's resources.
const ResourceSet& raskovelResources();
