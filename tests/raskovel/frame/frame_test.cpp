// The application framework on the script backend: response tables, menus, keys, modal dialogs,
// Exit and the framework's own messages.
#include "platform/resources/resources.h"
#include "platform/ui/script/script_session.h"
#include "platform/ui/window_core.h"
#include "raskovel/frame/application.h"
#include "raskovel/frame/dialog.h"
#include "tests/support/script_lines.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// These ids stand in the menu, in the response table and in the scripts alike, so a response runs
// only while all three name the same constant.
constexpr UINT kCommandHello = 7;
constexpr UINT kCommandMissingDialog = 8;
constexpr UINT kCommandDialog = 9;

// Exit is the one item without an entry in TestWindow::responses, so choosing it shows what the
// base window does with the command.
const MenuTemplate kMenu{"TESTMENU",
                         {{MF_POPUP,
                           0,
                           "File",
                           {{MF_STRING, kCommandHello, "&Hello", {}},
                            {MF_STRING, kCommandMissingDialog, "&Missing", {}},
                            {MF_STRING, kCommandDialog, "&Dialog", {}},
                            {MF_STRING, frame::kCommandExit, "E&xit", {}}}}}};
// OK is the only button, so the IDCANCEL that Escape yields below does not come from a button of
// the template.
const DialogTemplate kDialog{"PLAIN",
                             "Plain",
                             nullptr,
                             WS_POPUP | WS_CAPTION,
                             10,
                             10,
                             100,
                             50,
                             nullptr,
                             0,
                             {{IDOK, kButtonClass, "OK", WS_CHILD | WS_VISIBLE | BS_DEFPUSHBUTTON, 10, 20, 40, 14}}};
// No dialog named NO_SUCH_DIALOG is listed here, and the test of a failed creation depends on
// that.
const ResourceSet kResources{{}, {&kDialog}, {&kMenu}};

// What the test window's responses saw, kept outside the window, which ends with the run.
std::vector<std::string> seen;

class TestWindow : public frame::Window {
public:
    explicit TestWindow(frame::Application& application) : frame::Window(application, nullptr, "Test") {
        assignMenu("TESTMENU");
    }
    bool respond(frame::Message& message) override {
        // The window's own table is asked first; the base class gets a message only when no entry
        // took it. Without that second half Exit and close would go unanswered.
        return frame::respondFrom(*this, responses, message) || frame::Window::respond(message);
    }

private:
    void hello(frame::Message&) { seen.push_back("hello"); }
    void key(frame::Message& message) { seen.push_back("key " + std::to_string(message.wParam)); }
    void runDialog(const char* name) {
        // execDialog returns once the modal dialog has ended, so the entry in seen holds its
        // result: the id that closed it, or -1 when it could not be created.
        frame::Dialog dialog(*this, name);
        seen.push_back(std::string(name) + " " + std::to_string(application().execDialog(dialog)));
    }
    void missingDialog(frame::Message&) { runDialog("NO_SUCH_DIALOG"); }
    void plainDialog(frame::Message&) { runDialog("PLAIN"); }

    // The size is repeated at the definition; raise both when adding a response.
    static const frame::Response<TestWindow> responses[4];
};

const frame::Response<TestWindow> TestWindow::responses[4] = {
    {frame::ResponseKind::Command, kCommandHello, &TestWindow::hello},
    {frame::ResponseKind::Message, WM_KEYDOWN, &TestWindow::key},
    {frame::ResponseKind::Command, kCommandMissingDialog, &TestWindow::missingDialog},
    {frame::ResponseKind::Command, kCommandDialog, &TestWindow::plainDialog},
};

class TestApp : public frame::Application {
public:
    TestApp() : frame::Application("Tester", 1, 0, "", SW_SHOWNORMAL) {}

protected:
    void initMainWindow() override { setMainWindow(std::make_unique<TestWindow>(*this)); }
};

struct AppRun {
    int status;
    std::string transcript;
};

// Runs the application once over the script. Resources and session must be in place before TestApp
// exists, and seen is emptied first so that one test's entries don't reach the next.
AppRun runApp(const std::string& script) {
    seen.clear();
    registerResources(kResources);
    startScriptSession(script, "tester");
    int status = -1;
    {
        // The inner block destroys the application and its window before the transcript is taken
        // and the session ends.
        TestApp app;
        status = app.run();
    }
    AppRun run{status, takeTranscript()};
    endScriptSession();
    return run;
}

TEST(Frame, MenuCommandsAndKeysReachTheResponsesAndExitEndsTheRun) {
    // The shifted key is expected to give the same wParam as the plain one, hence two equal
    // entries.
    const AppRun run = runApp(menu(kCommandHello) + "key F1\nkey F1 shift\n" + menu(frame::kCommandExit));
    EXPECT_EQ(run.status, 0);
    const std::string f1 = "key " + std::to_string(VK_F1);
    EXPECT_EQ(seen, (std::vector<std::string>{"hello", f1, f1}));
}

TEST(Frame, CloseOnTheSystemMenuEndsTheRun) { EXPECT_EQ(runApp("close\n").status, 0); }

TEST(Frame, ModalDialogsEndWithTheirButtons) {
    // Each dialog takes the script line that follows its menu command: the click ends the first,
    // Escape the second, and Exit then reaches the main window again.
    const AppRun run =
        runApp(menu(kCommandDialog) + click(IDOK) + menu(kCommandDialog) + "key Escape\n" + menu(frame::kCommandExit));
    EXPECT_EQ(seen, (std::vector<std::string>{"PLAIN " + std::to_string(IDOK), "PLAIN " + std::to_string(IDCANCEL)}));
    EXPECT_NE(run.transcript.find("dialog PLAIN"), std::string::npos);
}

TEST(Frame, ADialogThatCannotBeCreatedIsReportedUnderTheApplicationsName) {
    // The "answer OK" line is for the message box. The run goes on after it: -1 is recorded and
    // Exit is still obeyed.
    const AppRun run = runApp(menu(kCommandMissingDialog) + "answer OK\n" + menu(frame::kCommandExit));
    EXPECT_EQ(seen, (std::vector<std::string>{"NO_SUCH_DIALOG -1"}));
    EXPECT_NE(run.transcript.find("message 0x2010 \"Tester\" \"Unable to create the dialog NO_SUCH_DIALOG.\" -> OK"),
              std::string::npos)
        << run.transcript;
}

}  // namespace
