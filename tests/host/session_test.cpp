// The program's life as every host runs it: when routines run, what a click is,
// when Activate comes, the end, and what reaches the backend to paint.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "host/common/session.h"
#include "host/description.h"
#include "host/random.h"

namespace {

using host::Button;
using host::FocusFrom;
using host::Nanos;

// kTimer asks for 1 ms, yet the deadlines expected below fall on multiples of this value.
constexpr Nanos kTick = host::kTimerResolution;

// The backend's side, recorded.
class TestSink final : public host::Sink {
 public:
  // Both totals run on for the life of the sink, so a test that wants one routine's share of the
  // paints takes a reading beforehand.
  void Paint(std::span<const host::ColourChange> changes) override {
    ++paints;
    for (const host::ColourChange& change : changes) painted += change.points.size();
  }
  Nanos Now() override { return now; }
  void Report(std::string_view line) override { reports.emplace_back(line); }
  host::Colour SystemColour(int index) override { return index == 7 ? 0x00336699 : 0; }
  // One status answers for whatever operation is asked about, so setting it makes the next checked
  // call fail, whichever that is.
  host::Status Check(host::Operation /*operation*/) override { return status; }

  Nanos now = 0;
  int paints = 0;
  std::size_t painted = 0;
  std::vector<std::string> reports;
  host::Status status = host::kStatusOk;
};

// A window object that logs its events and runs what a test gives it.
class LoggingForm final : public host::Form {
 public:
  explicit LoggingForm(host::Services& services) : window(services.form1) {}
  void Activate() override { Run("Activate", on_activate); }
  void Click() override { Run("Click", on_click); }
  void Timer() override { Run("Timer", on_timer); }

  host::Window& window;
  std::vector<std::string> log;
  std::function<void()> on_activate, on_click, on_timer;

 private:
  // The event is logged before its body runs, so it is on record even when the body ends the
  // program or fails.
  void Run(const char* event, const std::function<void()>& body) {
    log.emplace_back(event);
    if (body) body();
  }
};

// A window of 100 x 80 pixels, without panels or with one whose cut-out covers
// pixels 10 to 29 in both directions (its picture unreadable, so it shows its
// BackColor).
host::FormSettings TestForm() {
  host::FormSettings form;
  form.caption = "Test";
  form.fore_color = 0xFFFFFF;
  return form;
}

constexpr unsigned char kNoPicture[] = {0};

host::PanelSettings TestPanel() {
  host::PanelSettings panel;
  panel.name = "Picture1";
  // In twips: at 15 per pixel, 150 / 15 = 10 and 300 / 15 = 20, which gives pixels 10 to 29.
  panel.place = {.left = 150, .top = 150, .width = 300, .height = 300};
  panel.picture = kNoPicture;
  return panel;
}

// kWithPanel takes the address of kPanel, so the panel has to live as long as the description.
// Objects at namespace scope in one file are initialised from top to bottom, so kPanel and kTimer
// must also stay above the descriptions that use them.
const host::PanelSettings kPanel = TestPanel();
const host::TimerSettings kTimer{.name = "Timer1", .interval_ms = 1, .enabled = true};
const host::WindowDescription kDescription{.form = TestForm(), .panels = {}, .timer = kTimer};
const host::WindowDescription kWithPanel{.form = TestForm(), .panels = {&kPanel, 1}, .timer = kTimer};

std::unique_ptr<host::Form> CreateLogging(host::Services& services) { return std::make_unique<LoggingForm>(services); }

// Gives each test a session that is created but not yet shown, so a test that needs ticks has to
// call Shown first. session_ is declared last and therefore destroyed first, while the sink and
// the random source it was given still exist.
class SessionTest : public ::testing::Test {
 protected:
  explicit SessionTest(const host::WindowDescription& description = kWithPanel)
      : session_({.window = &description, .create_form = &CreateLogging}, sink_, {100, 80, 15.0}) {
    session_.Create(random_);
  }

  // A cast to a reference throws std::bad_cast if the session holds some other form, so a wrong
  // set-up cannot go unnoticed.
  LoggingForm& form() { return dynamic_cast<LoggingForm&>(session_.form()); }
  std::vector<std::string>& log() { return form().log; }
  // Moves the sink's clock before telling the session, so that Now agrees with the time passed to
  // ClockReached.
  void At(Nanos now) {
    sink_.now = now;
    session_.ClockReached(now);
  }

  TestSink sink_;
  host::ClockRandom random_{[] { return std::uint64_t{1}; }};
  host::Session session_;
};

struct Step {
  bool press;
  Button button;
  int x, y;
};

struct ClickCase {
  const char* name;
  std::vector<Step> steps;
  int clicks;
};

// The panel covers pixels 10 to 29 in both directions.
TEST_F(SessionTest, AClickIsThePressAndReleaseOfOneButtonOverTheSurface) {
  // Some cases sit right at an edge: (29, 29) is the panel's last pixel, (30, 29) and (9, 10) are
  // the columns on either side of it, and x = 100 is the first column off a window 100 pixels
  // wide. The last two cases show that the first press keeps its hold: a right press in between
  // neither replaces nor cancels it, so only the left release makes a click.
  const ClickCase cases[] = {
      {"left press and release", {{true, Button::Left, 50, 50}, {false, Button::Left, 50, 50}}, 1},
      {"right press and release", {{true, Button::Right, 50, 50}, {false, Button::Right, 60, 70}}, 1},
      {"left press, right release", {{true, Button::Left, 50, 50}, {false, Button::Right, 50, 50}}, 0},
      {"right press, left release", {{true, Button::Right, 50, 50}, {false, Button::Left, 50, 50}}, 0},
      {"middle button", {{true, Button::Other, 50, 50}, {false, Button::Other, 50, 50}}, 0},
      {"release alone", {{false, Button::Left, 50, 50}}, 0},
      {"press on the panel", {{true, Button::Left, 15, 15}, {false, Button::Left, 50, 50}}, 0},
      {"release on the panel", {{true, Button::Left, 50, 50}, {false, Button::Left, 29, 29}}, 0},
      {"just beside the panel", {{true, Button::Left, 30, 29}, {false, Button::Left, 9, 10}}, 1},
      {"release off the window", {{true, Button::Left, 50, 50}, {false, Button::Left, 100, 50}}, 0},
      {"press off the window", {{true, Button::Left, -1, 50}, {false, Button::Left, 50, 50}}, 0},
      {"second button pressed meanwhile",
       {{true, Button::Left, 50, 50}, {true, Button::Right, 50, 50}, {false, Button::Right, 50, 50}},
       0},
      {"the first button's release after another's press",
       {{true, Button::Left, 50, 50}, {true, Button::Right, 50, 50}, {false, Button::Left, 50, 50}},
       1},
  };
  for (const ClickCase& c : cases) {
    // A new session for each case, because a press left without its release would carry over into
    // the next one. Shown is not called: unlike ticks, clicks do not wait for the activation.
    host::Session session({.window = &kWithPanel, .create_form = &CreateLogging}, sink_, {100, 80, 15.0});
    session.Create(random_);
    for (const Step& step : c.steps) {
      if (step.press) {
        session.ButtonPressed(step.button, step.x, step.y);
      } else {
        session.ButtonReleased(step.button, step.x, step.y);
      }
    }
    const auto& events = dynamic_cast<LoggingForm&>(session.form()).log;
    EXPECT_EQ(std::count(events.begin(), events.end(), "Click"), c.clicks) << c.name;
  }
}

TEST_F(SessionTest, AClickLostWithTheButtonsIsNoClick) {
  session_.ButtonPressed(Button::Left, 50, 50);
  // Forgets the held press, so the release that follows counts as a release alone.
  session_.ButtonsLost();
  session_.ButtonReleased(Button::Left, 50, 50);
  EXPECT_TRUE(log().empty());
}

TEST_F(SessionTest, NoTickBeforeTheFirstActivateAndNoneOwedAfterIt) {
  EXPECT_FALSE(session_.NextDeadline());
  At(10 * kTick + 1);
  EXPECT_TRUE(log().empty()) << "the timer runs, but its events wait for the activation";
  session_.Shown();
  ASSERT_EQ(log(), (std::vector<std::string>{"Activate"}));
  // The timer kept its cadence from its creation; the ticks due meanwhile are not owed.
  ASSERT_TRUE(session_.NextDeadline());
  // The clock stands at 10 * kTick + 1, so the next multiple is 11 * kTick. A timer restarted by
  // Shown would be due one nanosecond later, at 11 * kTick + 1.
  EXPECT_EQ(*session_.NextDeadline(), 11 * kTick);
  At(11 * kTick - 1);
  EXPECT_EQ(log().size(), 1U);
  At(11 * kTick);
  EXPECT_EQ(log().back(), "Timer");
  At(20 * kTick + 5);  // a stall: the missed ticks coalesce into one
  // Two routines have run: one at 11 * kTick, and one at 20 * kTick + 5 that stands for the ticks
  // 12 to 20.
  EXPECT_EQ(session_.ticks(), 2);
  EXPECT_EQ(*session_.NextDeadline(), 21 * kTick);
}

struct ActivationCase {
  const char* name;
  std::vector<std::function<void(host::Session&)>> steps;
  int activations;
};

TEST_F(SessionTest, ActivateComesOnceOnShowingThenOnlyFromThisProgramsWindows) {
  const auto shown = [](host::Session& s) { s.Shown(); };
  const auto from_here = [](host::Session& s) { s.FocusArrived(FocusFrom::ThisProgram); };
  const auto from_elsewhere = [](host::Session& s) { s.FocusArrived(FocusFrom::Elsewhere); };
  // Showing counts once however often it happens, focus from this program adds one each time, and
  // focus from elsewhere adds none. The last case therefore gives 1 + 1 + 0 + 1 = 3.
  const ActivationCase cases[] = {
      {"shown", {shown}, 1},
      {"shown twice", {shown, shown}, 1},
      {"focus from another application first, then shown", {from_elsewhere, shown}, 1},
      {"shown, then focus back from another application", {shown, from_elsewhere, from_elsewhere}, 1},
      {"shown, then focus from another window of this program", {shown, from_here}, 2},
      {"shown, away and back twice within the program", {shown, from_here, from_elsewhere, from_here}, 3},
  };
  for (const ActivationCase& c : cases) {
    host::Session session({.window = &kDescription, .create_form = &CreateLogging}, sink_, {100, 80, 15.0});
    session.Create(random_);
    for (const auto& step : c.steps) step(session);
    const auto& events = dynamic_cast<LoggingForm&>(session.form()).log;
    EXPECT_EQ(std::count(events.begin(), events.end(), "Activate"), c.activations) << c.name;
  }
}

TEST_F(SessionTest, NothingFollowsTheEnd) {
  session_.Shown();
  // End is called from within a routine, and ButtonReleased must still return normally, with the
  // session stopped and exit status 0.
  form().on_click = [] { host::End(); };
  session_.ButtonPressed(Button::Left, 50, 50);
  session_.ButtonReleased(Button::Left, 50, 50);
  EXPECT_FALSE(session_.running());
  EXPECT_EQ(session_.exit_status(), 0);
  EXPECT_TRUE(sink_.reports.empty());
  EXPECT_FALSE(session_.NextDeadline());
  // Read only after the click is over, so that what the last routine logged or painted is not held
  // against the events sent below.
  const std::size_t events = log().size();
  const int paints = sink_.paints;
  At(100 * kTick);
  session_.FocusArrived(FocusFrom::ThisProgram);
  session_.ButtonPressed(Button::Left, 50, 50);
  session_.ButtonReleased(Button::Left, 50, 50);
  session_.Closed();
  EXPECT_EQ(log().size(), events);
  EXPECT_EQ(sink_.paints, paints);
  EXPECT_EQ(session_.exit_status(), 0);
}

TEST_F(SessionTest, ACloseByTheSystemEndsItQuietly) {
  session_.Shown();
  session_.Closed();
  EXPECT_FALSE(session_.running());
  EXPECT_EQ(session_.exit_status(), 0);
  EXPECT_TRUE(sink_.reports.empty());
}

TEST_F(SessionTest, ARunTimeErrorIsReportedOnceAndWhatWasDrawnStillPainted) {
  session_.Shown();
  form().on_timer = [this] {
    form().window.Circle(750, 750, 0);
    // From here on Check answers -2, so the second Circle fails the routine. The first, with
    // radius 0, has already set its single pixel.
    sink_.status = -2;
    form().window.Circle(900, 750, 0);
  };
  At(kTick);
  EXPECT_FALSE(session_.running());
  EXPECT_EQ(session_.exit_status(), 1);
  ASSERT_EQ(sink_.reports.size(), 1U);
  // The status appears in decimal and as unsigned 32 bits: 2^32 - 2 = 0xFFFFFFFE.
  EXPECT_EQ(sink_.reports[0], "rosefall: run-time error: Circle failed with status -2 (0xFFFFFFFE)");
  EXPECT_EQ(session_.error_line(), sink_.reports[0]);
  EXPECT_EQ(sink_.painted, 1U) << "the pixel drawn before the failure reaches the window";
}

// A platform may run a nested message loop inside a routine (a message box);
// the events it delivers then must not start a second routine.
TEST_F(SessionTest, OneRoutineAtATime) {
  session_.Shown();
  // These events arrive while the Timer routine is still running. They are dropped and not queued:
  // the log is read after At has returned and still holds no second Activate, no Click and no
  // second Timer.
  form().on_timer = [this] {
    session_.FocusArrived(FocusFrom::ThisProgram);
    session_.ButtonPressed(Button::Left, 50, 50);
    session_.ButtonReleased(Button::Left, 50, 50);
    At(2 * kTick);
  };
  At(kTick);
  EXPECT_EQ(log(), (std::vector<std::string>{"Activate", "Timer"}));
  EXPECT_TRUE(session_.running());
}

TEST_F(SessionTest, ARoutinesNetChangeIsPaintedOnceAtItsEnd) {
  session_.Shown();
  form().on_timer = [this] {
    form().window.Circle(750, 750, 30);        // drawn in ForeColor
    form().window.Circle(750, 750, 30, 0);     // and erased again: no net change
    // 1200 / 15 = 80 and 900 / 15 = 60, well away from the ring of radius 2 around pixel (50, 50),
    // so the erase cannot touch it.
    form().window.Circle(1200, 900, 0, 0xFF);  // one red pixel
  };
  // Showing the window may have painted already, so only the increase is compared.
  const int before = sink_.paints;
  At(kTick);
  EXPECT_EQ(sink_.paints, before + 1);
  EXPECT_EQ(sink_.painted, 1U);
}

TEST_F(SessionTest, SizeReadsFollowTheWindowAndTheScale) {
  session_.Shown();
  // A size is pixels times twips per pixel: 100 * 15 = 1500 here, 200 * 15 = 3000 after the
  // resize, and 200 * 12 = 2400 after the change of scale.
  EXPECT_EQ(form().window.Width(), 1500.0F);
  EXPECT_EQ(form().window.Height(), 1200.0F);
  session_.Resized(200, 50);
  EXPECT_EQ(form().window.Width(), 3000.0F);
  EXPECT_EQ(form().window.Height(), 750.0F);
  session_.ScaleChanged(12.0);
  EXPECT_EQ(form().window.Width(), 2400.0F);
  // The panel keeps its place in twips, so its pixels change with the scale: 150 / 12 = 12.5
  // becomes 13, not the even 12, and 300 / 12 = 25.
  EXPECT_EQ(session_.cutouts()[0], (host::PixelRect{13, 13, 25, 25}));
}

TEST_F(SessionTest, AFailingReadRaisesTheRunTimeError) {
  // The reads are made by the test itself and not by a routine that the session runs, so the
  // exception arrives here instead of ending the program with a report.
  sink_.status = host::kStatusFailed;
  EXPECT_THROW(static_cast<void>(form().window.Width()), host::RunTimeError);
  EXPECT_THROW(static_cast<void>(form().window.BackColor()), host::RunTimeError);
}

TEST_F(SessionTest, SystemColoursResolveThroughTheBackend) {
  // The top bit marks a system colour and the low part is its index, so 0x80000007 asks the sink
  // for index 7. A value without that bit comes back unchanged.
  EXPECT_EQ(session_.Resolve(0x80000007), 0x00336699U);
  EXPECT_EQ(session_.Resolve(0x00123456), 0x00123456U);
}

}  // namespace
