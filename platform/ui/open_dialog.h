// Texts of the Open dialog's own prompts, with the chosen path in front (shown as "<path>\n...").
#pragma once

constexpr const char* kDefaultOpenTitle = "Open";
constexpr const char* kFileNotFoundText = "\nFile not found.\nPlease verify the correct file name was given.";
constexpr const char* kPathNotFoundText = "\nPath not found.\nPlease verify the correct path was given.";
constexpr const char* kCreatePromptText = "\nThis file does not exist.\nCreate the file?";
