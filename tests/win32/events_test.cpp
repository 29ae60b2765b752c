// The window's messages as the session hears them: a click only from the press
// and the release of the same button, Activate once for the first show and
// again only for the focus coming back from a window of this program, the
// system's close, and the size and scale the window takes.
#include "host/win32/events.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "host/random.h"

namespace {

using host::Colour;
using host::Single;
using host::Status;

// Window services that read and draw nothing, and note the routines the
// session delivers.
class Journal final : public host::Window {
 public:
  // In order of delivery, so a test can check both the sequence and the count.
  std::vector<std::string> routines;

 protected:
  Status ReadWidth(Single& out) override { return Zero(out); }
  Status ReadHeight(Single& out) override { return Zero(out); }
  Status ReadBackColor(Colour& out) override {
    out = 0;
    return host::kStatusOk;
  }
  Status DrawCircle(std::int32_t /*flags*/, Single /*x*/, Single /*y*/, Single /*radius*/, Colour /*colour*/,
                    Single /*start*/, Single /*end*/, Single /*aspect*/) override {
    return host::kStatusOk;
  }

 private:
  // Succeeds with zero, so no reading of the window can fail and disturb a test.
  static Status Zero(Single& out) {
    out = 0;
    return host::kStatusOk;
  }
};

// Turns each delivered routine into a name in the journal. It holds a reference, so the journal
// must outlive the form.
class JournalForm final : public host::Form {
 public:
  explicit JournalForm(Journal& journal) : journal_(journal) {}
  void Activate() override { journal_.routines.emplace_back("Activate"); }
  void Click() override { journal_.routines.emplace_back("Click"); }

 private:
  Journal& journal_;
};

// The downcast relies on form1 being a Journal, which is what the fixture hands to
// Session::Create.
std::unique_ptr<host::Form> CreateJournalForm(host::Services& services) {
  return std::make_unique<JournalForm>(static_cast<Journal&>(services.form1));
}

// Its clock stands still at 0 and every system colour is black, so neither varies between runs.
class QuietSink final : public host::Sink {
 public:
  void Paint(std::span<const host::ColourChange> /*changes*/) override {}
  [[nodiscard]] host::Nanos Now() override { return 0; }
  void Report(std::string_view /*line*/) override {}
  [[nodiscard]] Colour SystemColour(int /*index*/) override { return 0; }
};

// A window of 2000 x 1000 pixels at 15 twips a pixel with one panel from
// pixel 100, 100 to 200, 200.
host::PanelSettings OnePanel() {
  host::PanelSettings panel;
  // In twips: 1500 / 15 is 100 pixels.
  panel.place = {1500, 1500, 1500, 1500};
  return panel;
}
// Must stay above kDescription: Describe reads it, and objects in one source file are initialised
// in the order of their definitions.
const std::array<host::PanelSettings, 1> kPanels{OnePanel()};
host::WindowDescription Describe() {
  host::WindowDescription description;
  description.panels = kPanels;
  // With the timer off, the messages a test sends are what drives the session.
  description.timer.enabled = false;
  return description;
}
const host::WindowDescription kDescription = Describe();
constexpr int kWidth = 2000;
constexpr int kHeight = 1000;

// Windows as WM_ACTIVATE and WM_CAPTURECHANGED name them.
HWND OurOtherWindow() { return reinterpret_cast<HWND>(0x1010); }
// Made-up handles, used only as values to compare; no such windows are created.
HWND ForeignWindow() { return reinterpret_cast<HWND>(0x2020); }
// Stands in for the real lookup of a window's owner. Any handle but OurOtherWindow's, null
// included, counts as elsewhere.
host::FocusFrom FakeOrigin(HWND other) {
  return other == OurOtherWindow() ? host::FocusFrom::ThisProgram : host::FocusFrom::Elsewhere;
}

WINDOWPOS Showing() {
  WINDOWPOS pos{};
  // SWP_SHOWWINDOW marks the show; the other two flags say that the zero position and size in this
  // struct are no change.
  pos.flags = SWP_SHOWWINDOW | SWP_NOMOVE | SWP_NOSIZE;
  return pos;
}
// Kept at namespace scope because Shown sends its address inside an LPARAM, which must still be
// valid when the message is handled.
const WINDOWPOS kShowing = Showing();

struct Message {
  UINT message = 0;
  WPARAM wparam = 0;
  LPARAM lparam = 0;
};

// x goes in the low word and y in the high one. A negative x survives as 16 bits: -5 becomes
// 0xFFFB, which reads back as -5 when taken as signed.
LPARAM At(int x, int y) { return MAKELPARAM(static_cast<WORD>(static_cast<SHORT>(x)), static_cast<WORD>(y)); }
Message LeftDown(int x, int y) { return {WM_LBUTTONDOWN, MK_LBUTTON, At(x, y)}; }
Message RightDown(int x, int y) { return {WM_RBUTTONDOWN, MK_RBUTTON, At(x, y)}; }
// still: the buttons that stay down.
Message LeftUp(int x, int y, WPARAM still = 0) { return {WM_LBUTTONUP, still, At(x, y)}; }
Message RightUp(int x, int y, WPARAM still = 0) { return {WM_RBUTTONUP, still, At(x, y)}; }
// For this message lparam names the window that gains the capture.
Message CaptureTaken() { return {WM_CAPTURECHANGED, 0, reinterpret_cast<LPARAM>(ForeignWindow())}; }
Message Shown() { return {WM_WINDOWPOSCHANGED, 0, reinterpret_cast<LPARAM>(&kShowing)}; }
// When a window is activated, lparam names the one losing the activation; in FocusTo it names the
// one gaining it.
Message FocusFrom(HWND other) { return {WM_ACTIVATE, WA_ACTIVE, reinterpret_cast<LPARAM>(other)}; }
Message FocusTo(HWND other) { return {WM_ACTIVATE, WA_INACTIVE, reinterpret_cast<LPARAM>(other)}; }
Message Close() { return {WM_CLOSE, 0, 0}; }
// Windows sends this after asking whether the session may end; FALSE means that it goes on after
// all.
Message EndSession(bool ending) { return {WM_ENDSESSION, static_cast<WPARAM>(ending ? TRUE : FALSE), 0}; }

class Win32Translation : public testing::Test {
 protected:
  // Runs before each test, so every sequence starts with a fresh form and an empty journal.
  void SetUp() override { session_.Create(random_, &journal_); }
  // The window's own handle is of no use here: nothing is shown.
  LRESULT Send(const Message& m) { return events_.Message(nullptr, m.message, m.wparam, m.lparam); }

  // The order matters: members are constructed from top to bottom, and session_ takes sink_ while
  // events_ takes session_ and windows_.
  QuietSink sink_;
  Journal journal_;
  host::ClockRandom random_;
  host::Session session_{{&kDescription, &CreateJournalForm}, sink_, {kWidth, kHeight, 15.0}};
  host::win32::NativeWindows windows_{kDescription, host::win32::FormPlan{}};
  host::win32::Events events_{session_, windows_, FakeOrigin};
};

struct Case {
  std::string name;
  std::vector<Message> messages;
  std::vector<std::string> routines;
  bool running = true;
};

// Test names show the case, not its bytes.
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

// WithParamInterface adds just the parameter, as the fixture already derives from testing::Test.
class Win32MessageSequence : public Win32Translation, public testing::WithParamInterface<Case> {};

TEST_P(Win32MessageSequence, GivesTheSessionItsEvents) {
  // All messages go in before anything is checked, so messages sent after a close also show that
  // they deliver nothing.
  for (const Message& message : GetParam().messages) Send(message);
  EXPECT_EQ(journal_.routines, GetParam().routines);
  EXPECT_EQ(session_.running(), GetParam().running);
  if (!GetParam().running) {
    EXPECT_EQ(session_.exit_status(), 0);
  }
}

using Routines = std::vector<std::string>;
const Routines kActivated{"Activate"};
const Routines kClicked{"Activate", "Click"};

// The panel covers pixels 100 to 200, so 150, 150 hits it and 500, 500 hits the bare form; x = -5
// lies left of the window. LeftClick releases ten pixels away from the press and still counts. In
// OtherButtonBetweenKeepsTheClick the right button's release gives nothing while the left is held,
// and the left one's then gives the single Click.
INSTANTIATE_TEST_SUITE_P(
    Win32, Win32MessageSequence,
    testing::Values(
        Case{"LeftClick", {Shown(), LeftDown(500, 500), LeftUp(510, 490)}, kClicked},
        Case{"RightClick", {Shown(), RightDown(500, 500), RightUp(500, 500)}, kClicked},
        Case{"LeftPressRightReleaseIsNoClick",
             {Shown(), LeftDown(500, 500), RightDown(500, 500), RightUp(500, 500, MK_LBUTTON)},
             kActivated},
        Case{
            "RightPressLeftReleaseIsNoClick", {Shown(), RightDown(500, 500), LeftUp(500, 500, MK_RBUTTON)}, kActivated},
        Case{"OtherButtonBetweenKeepsTheClick",
             {Shown(), LeftDown(500, 500), RightDown(500, 500), RightUp(500, 500, MK_LBUTTON), LeftUp(500, 500)},
             kClicked},
        Case{"PressOnAPanel", {Shown(), LeftDown(150, 150), LeftUp(500, 500)}, kActivated},
        Case{"ReleaseOnAPanel", {Shown(), LeftDown(500, 500), LeftUp(150, 150)}, kActivated},
        Case{"ReleaseOffTheWindow", {Shown(), LeftDown(500, 500), LeftUp(-5, 500)}, kActivated},
        Case{"CaptureTakenBetween", {Shown(), LeftDown(500, 500), CaptureTaken(), LeftUp(500, 500)}, kActivated},
        Case{"ShownTwiceActivatesOnce", {Shown(), Shown()}, kActivated},
        Case{"FirstFocusActivatesBeforeTheShow", {FocusFrom(ForeignWindow()), Shown()}, kActivated},
        Case{"FirstFocusFromNoWindowActivates", {FocusFrom(nullptr), Shown()}, kActivated},
        Case{"LosingTheFocusFirstIsNoActivation", {FocusTo(ForeignWindow()), Shown()}, kActivated},
        Case{"FocusBackFromAnotherProgramIsNoActivation",
             {Shown(), FocusTo(ForeignWindow()), FocusFrom(ForeignWindow()), FocusFrom(nullptr)},
             kActivated},
        Case{"FocusBackFromThisProgramActivatesEachTime",
             {Shown(), FocusFrom(OurOtherWindow()), FocusTo(OurOtherWindow()), FocusFrom(OurOtherWindow())},
             {"Activate", "Activate", "Activate"}},
        Case{"CloseEndsWithNothingAfter", {Shown(), Close(), LeftDown(500, 500), LeftUp(500, 500)}, kActivated, false},
        Case{"EndSessionEnds", {Shown(), EndSession(true), FocusFrom(OurOtherWindow())}, kActivated, false},
        Case{
            "EndSessionCancelledGoesOn", {Shown(), EndSession(false), LeftDown(500, 500), LeftUp(500, 500)}, kClicked}),
    [](const testing::TestParamInfo<Case>& test) { return test.param.name; });

TEST_F(Win32Translation, SizeFollowsTheWindowButNotIntoAnIcon) {
  Send({WM_SIZE, SIZE_RESTORED, MAKELPARAM(640, 480)});
  EXPECT_EQ(session_.geometry().width, 640);
  EXPECT_EQ(session_.geometry().height, 480);
  // A minimised window reports 0 x 0; the session must keep the last real size.
  Send({WM_SIZE, SIZE_MINIMIZED, MAKELPARAM(0, 0)});
  EXPECT_EQ(session_.geometry().width, 640);
  EXPECT_EQ(session_.geometry().height, 480);
}

TEST_F(Win32Translation, NewDpiMovesThePanels) {
  const RECT suggested{0, 0, kWidth, kHeight};
  // At 144 dpi a pixel is 1440 / 144 = 10 twips, so the panel's 1500 twips become 150 pixels
  // instead of 100. The suggested rectangle keeps the window's pixel size, which leaves the scale
  // as the only change.
  Send({WM_DPICHANGED, MAKEWPARAM(144, 144), reinterpret_cast<LPARAM>(&suggested)});
  EXPECT_DOUBLE_EQ(session_.geometry().twips_per_pixel, 10.0);
  EXPECT_EQ(session_.panels().front().place, (host::PixelRect{150, 150, 150, 150}));
}

// Tests the real lookup, which the fixture replaces with FakeOrigin. WM_ACTIVATE can carry a null
// handle.
TEST(Win32Focus, NoWindowIsElsewhere) { EXPECT_EQ(host::win32::FocusFromWindow(nullptr), host::FocusFrom::Elsewhere); }

TEST(Win32PanelInput, PanelsTakeTheirOwnClicks) {
  // HTCLIENT keeps the mouse on the panel; HTTRANSPARENT would pass its messages on to the window
  // beneath. A result of 0 for the buttons means handled.
  EXPECT_EQ(host::win32::PanelInput(nullptr, WM_NCHITTEST, 0, 0), HTCLIENT);
  for (const UINT message : {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_RBUTTONDOWN, WM_RBUTTONUP}) {
    EXPECT_EQ(host::win32::PanelInput(nullptr, message, 0, At(1, 1)), 0) << message;
  }
}

}  // namespace
