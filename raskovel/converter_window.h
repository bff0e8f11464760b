// Raskovel's main window: the "RASKOVEL" menu, File Open converting a legacy data set, the help
// index on Help Index, F1 and Shift+F1, and the About box.
#pragma once

#include "raskovel/frame/window.h"

#include <string>

constexpr const char* kConverterCaption = "TORK To Fernwick For Windows Update";
constexpr const char* kHelpFileName = "MERIDOLF.HLP";
// The Open dialog's filter: one pattern for the legacy data sets, as name and pattern pairs.
constexpr char kDataSetFilter[] = "TORK\0*.DB\0";
constexpr int kChosenNameSize = 256;

// The chosen file's path without its extension: the base path of the data set.
std::string dataSetBasePath(const std::string& chosenPath);

class ConverterWindow : public frame::Window {
public:
    explicit ConverterWindow(frame::Application& application);

    bool respond(frame::Message& message) override;

private:
    void chooseAndConvert(frame::Message& message);
    void showHelpIndex(frame::Message& message);
    void keyDown(frame::Message& message);
    void showAbout(frame::Message& message);

    static const frame::Response<ConverterWindow> responses[4];
};
