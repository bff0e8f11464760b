// The dialog control library loaded at run time: its classes come and go with it, its radio buttons
// and check boxes behave as automatic ones, and it carries a version block.
#include "platform/library/library.h"
#include "platform/ui/script/script_session.h"
#include "platform/ui/window_model.h"
#include "tests/platform/ui/ui_test_support.h"
#include "tests/plugins/version_block.h"
#include "tests/support/script_lines.h"

namespace {

class BwccTest : public UiTest {};

TEST_F(BwccTest, RegistersItsClassesUntilFreed) {
    EXPECT_EQ(CreateDialogParam(0, "BOR_CONTROLS", 0, recordingDialog, 0), 0u);
    HINSTANCE library = LoadLibrary("Bwcc.DLL");
    ASSERT_GE(library, kFirstLibraryHandle);
    WNDCLASS info;
    ASSERT_TRUE(GetClassInfo(0, "BORDLG", &info));
    EXPECT_EQ(info.kind, ClassKind::Dialog);
    ASSERT_TRUE(GetClassInfo(0, "borshade", &info));
    EXPECT_EQ(info.kind, ClassKind::Shade);

    useScript(click(kBorRadioFirstId + 1) + click(kBorCheckId) + click(IDOK));
    static UINT checksAtOk = 0;
    EXPECT_EQ(DialogBoxParam(
                  0, "BOR_CONTROLS", 0,
                  [](HWND d, UINT m, WPARAM w, LPARAM l) -> BOOL {
                      if (m == WM_COMMAND && w == IDOK) {
                          checksAtOk = IsDlgButtonChecked(d, kBorRadioFirstId) * 100 +
                                       IsDlgButtonChecked(d, kBorRadioFirstId + 1) * 10 +
                                       IsDlgButtonChecked(d, kBorCheckId);
                      }
                      return recordingDialog(d, m, w, l);
                  },
                  0),
              IDOK);
    EXPECT_EQ(checksAtOk, 11u);  // BorRadio and BorCheck behave as automatic buttons
    EXPECT_EQ(takeTranscript(), "dialog BOR_CONTROLS\nend BOR_CONTROLS 1\n");

    EXPECT_TRUE(FreeLibrary(library));
    EXPECT_FALSE(GetClassInfo(0, "BORDLG", &info));
    EXPECT_EQ(CreateDialogParam(0, "BOR_CONTROLS", 0, recordingDialog, 0), 0u);
}

TEST(BwccFile, CarriesAVersionBlock) { expectVersionBlock("Bwcc.DLL"); }

}  // namespace
