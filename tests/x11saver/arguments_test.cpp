/*
 * Runs ParseWindowId and ParseArguments over tables of inputs and compares what comes back. The
 * first test settles which texts name a window; the later ones meet the same rules when an id
 * arrives in an argument or in XSCREENSAVER_WINDOW. The variable is passed in as a plain value, so
 * the real environment plays no part. An empty error stands for success.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/x11saver/arguments.h"

namespace {

using host::saver::Arguments;
using host::saver::ParseArguments;
using host::saver::ParseWindowId;
using host::saver::Target;
using host::saver::Where;
using host::saver::WindowId;

// Labels a failed row with its whole input. An unset variable prints as "(no variable)" and an
// empty one as XSCREENSAVER_WINDOW=[], so the two cannot be confused.
std::string Shown(const std::vector<std::string_view>& args, std::optional<std::string_view> variable) {
  std::string shown = "args:";
  for (std::string_view arg : args) shown += " [" + std::string(arg) + "]";
  shown += variable ? " XSCREENSAVER_WINDOW=[" + std::string(*variable) + "]" : " (no variable)";
  return shown;
}

// The accepted range is 1 to 0xffffffff; 4294967296 and 0x100000000 are both one past it.
// 0x2c00007 and 46137351 are the same id. A sign, a space or a trailing character rejects the
// whole text, even where the digits alone would parse.
TEST(WindowId, HexadecimalAsTheDaemonWritesItOrDecimal) {
  struct Case {
    std::string_view text;
    std::optional<WindowId> id;
  };
  const Case cases[] = {
      {"0x2c00007", 0x2c00007},      {"0X2C00007", 0x2c00007},
      {"46137351", 46137351},        {"0xffffffff", 0xffffffff},  // the widest id the protocol carries
      {"0x100000000", std::nullopt}, {"4294967296", std::nullopt},
      {"0", std::nullopt},  // no window
      {"0x0", std::nullopt},         {"", std::nullopt},
      {"0x", std::nullopt},          {"-5", std::nullopt},
      {"+5", std::nullopt},          {" 5", std::nullopt},
      {"5 ", std::nullopt},          {"0x2c0000g", std::nullopt},
      {"2c00007", std::nullopt},  // hexadecimal digits need the prefix
      {"12abc", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(ParseWindowId(c.text), c.id) << "[" << c.text << "]";
}

// -window gives an own window, -window-id the named one, and -root or no argument the variable's
// window if it is set. The last two part when it is unset: -root then means the root window, no
// argument an own window.
TEST(Arguments, ChooseTheWindowToDrawInto) {
  constexpr WindowId daemon = 0x2c00007;
  const Target own{Where::OwnWindow, 0};
  const Target root{Where::Root, 0};
  const Target of_daemon{Where::GivenWindow, daemon};
  struct Case {
    std::vector<std::string_view> args;
    std::optional<std::string_view> variable;
    Target target;
  };
  // With -root, then -window-id 0x400001, and 0x2c00007 in the variable, the later option replaces
  // the root choice and the target is 0x400001.
  const std::vector<Case> cases = {
      {{}, std::nullopt, own},
      {{}, "0x2c00007", of_daemon},          // the daemon sets the variable
      {{}, "", own},                         // set but empty counts as unset
      {{"--root"}, "0x2c00007", of_daemon},  // as the daemon's own settings run hacks
      {{"-root"}, "46137351", of_daemon},
      {{"-root"}, std::nullopt, root},
      {{"--root"}, std::nullopt, root},
      {{"-window"}, std::nullopt, own},
      {{"--window"}, "0x2c00007", own},  // asked for: a window of its own all the same
      {{"-window-id", "0x400001"}, std::nullopt, {Where::GivenWindow, 0x400001}},
      {{"--window-id", "4194305"}, "0x2c00007", {Where::GivenWindow, 4194305}},  // named outright
      {{"--window-id=0x400001"}, std::nullopt, {Where::GivenWindow, 0x400001}},
      {{"-window-id", "0x400001", "-root"}, std::nullopt, root},  // the last one decides
      {{"-root", "-window-id", "0x400001"}, "0x2c00007", {Where::GivenWindow, 0x400001}},
      {{"-window", "-root"}, "0x2c00007", of_daemon},
      {{"-root", "-window"}, "0x2c00007", own},
      {{"-window"}, "junk", own},  // the variable is not read then
      {{"-window-id", "7"}, "junk", {Where::GivenWindow, 7}},
  };
  for (const Case& c : cases) {
    const Arguments parsed = ParseArguments(c.args, c.variable);
    EXPECT_EQ(parsed.error, "") << Shown(c.args, c.variable);
    EXPECT_FALSE(parsed.help) << Shown(c.args, c.variable);
    EXPECT_EQ(parsed.target, c.target) << Shown(c.args, c.variable);
  }
}

// A message repeats the argument as typed, with one dash or two. A missing value differs from an
// empty one: -window-id at the end of the line lacks an id, while --window-id= supplies an empty
// text that is not one. A variable of 0 is an error, although an empty variable counts as unset.
TEST(Arguments, AMistakeIsOneLineNamingIt) {
  struct Case {
    std::vector<std::string_view> args;
    std::optional<std::string_view> variable;
    std::string_view error;
  };
  const std::vector<Case> cases = {
      {{"-fps"}, std::nullopt, "rosefall-saver: unknown argument \"-fps\" (see --help)"},
      {{"root"}, std::nullopt, "rosefall-saver: unknown argument \"root\" (see --help)"},
      {{"-"}, std::nullopt, "rosefall-saver: unknown argument \"-\" (see --help)"},
      {{"-window-id"}, std::nullopt, "rosefall-saver: -window-id needs a window id"},
      {{"-root", "--window-id"}, std::nullopt, "rosefall-saver: --window-id needs a window id"},
      {{"-window-id", "none"}, std::nullopt, "rosefall-saver: not a window id: \"none\""},
      {{"-window-id", "0"}, std::nullopt, "rosefall-saver: not a window id: \"0\""},
      {{"--window-id="}, std::nullopt, "rosefall-saver: not a window id: \"\""},
      {{"-root=1"}, std::nullopt, "rosefall-saver: -root=1 takes no value"},
      {{}, "junk", "rosefall-saver: XSCREENSAVER_WINDOW is not a window id: \"junk\""},
      {{"-root"}, "0", "rosefall-saver: XSCREENSAVER_WINDOW is not a window id: \"0\""},
  };
  for (const Case& c : cases) {
    const Arguments parsed = ParseArguments(c.args, c.variable);
    EXPECT_EQ(parsed.error, c.error) << Shown(c.args, c.variable);
    EXPECT_FALSE(parsed.help) << Shown(c.args, c.variable);
  }
}

// Each line is parsed with a faulty variable, and two also have a faulty argument after the help
// option: an unknown -bogus and a -window-id without its value. None of these may produce an
// error.
TEST(Arguments, HelpWinsOverTheRestOfTheLine) {
  const std::vector<std::vector<std::string_view>> lines = {
      {"--help"}, {"-help"}, {"-h"}, {"-root", "--help", "-bogus"}, {"--help", "-window-id"}};
  for (const auto& args : lines) {
    const Arguments parsed = ParseArguments(args, "junk");
    EXPECT_TRUE(parsed.help) << Shown(args, "junk");
    EXPECT_EQ(parsed.error, "") << Shown(args, "junk");
  }
  EXPECT_TRUE(host::saver::kUsage.starts_with("usage: rosefall-saver "));
}

}  // namespace
