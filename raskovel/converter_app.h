// Raskovel's application object, named "Tester"; it makes ConverterWindow its main window.
#pragma once

#include "raskovel/frame/application.h"

constexpr const char* kConverterAppName = "Tester";

class ConverterApp : public frame::Application {
public:
    ConverterApp(HINSTANCE instance, HINSTANCE previousInstance, std::string commandLine, int showState);

protected:
    void initMainWindow() override;
};
