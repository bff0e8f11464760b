/*
 * Gives the framework's run() its main window, which has no handle until run() calls create() on
 * it.
 */
#include "raskovel/converter_app.h"

#include "raskovel/converter_window.h"

ConverterApp::ConverterApp(HINSTANCE instance, HINSTANCE previousInstance, std::string commandLine, int showState)
    : frame::Application(kConverterAppName, instance, previousInstance, std::move(commandLine), showState) {}

void ConverterApp::initMainWindow() {
    setMainWindow(std::make_unique<ConverterWindow>(*this));
}
