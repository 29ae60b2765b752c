/*
 * Checks that ParseOptions turns a command line into one of three results: the options, a request
 * for help, or a usage error. The tests cover the defaults, both ways of writing a value, the
 * precedence of help, and a table of bad command lines whose messages must name the fault.
 */
#include "tools/preview/options.h"

#include <gtest/gtest.h>

#include <vector>

namespace preview {
namespace {

// Taking a vector lets each test write its arguments as a braced list; the views point at string
// literals, which outlive the call.
ParseResult Parse(std::vector<std::string_view> args) { return ParseOptions(args); }

TEST(Options, DefaultsToA1280x720RecordingOf3SecondsAt96DpiSeededFromTheClock) {
  // std::get throws if the result holds another alternative, so an unexpected error or help
  // request fails the test here.
  const Options options = std::get<Options>(Parse({"out.gif"}));
  EXPECT_EQ(options.out, "out.gif");
  EXPECT_EQ(options.width, 1280);
  EXPECT_EQ(options.height, 720);
  EXPECT_EQ(options.seconds, 3.0);
  EXPECT_EQ(options.dpi, 96.0);
  // An empty seed stays distinguishable from any number given, 0 included.
  EXPECT_FALSE(options.seed.has_value());
}

TEST(Options, TakesEachValueAfterASpaceOrAnEqualsSign) {
  // The two lists also put the output name last and first, so its place among the options must not
  // matter.
  for (const auto& args :
       {std::vector<std::string_view>{"--size", "640x480", "--seconds", "1.5", "--dpi", "120", "--seed", "42", "a.gif"},
        std::vector<std::string_view>{"a.gif", "--size=640x480", "--seconds=1.5", "--dpi=120", "--seed=42"}}) {
    const Options options = std::get<Options>(Parse(args));
    EXPECT_EQ(options.out, "a.gif");
    EXPECT_EQ(options.width, 640);
    EXPECT_EQ(options.height, 480);
    // 1.5 has an exact binary form, so plain equality is enough.
    EXPECT_EQ(options.seconds, 1.5);
    EXPECT_EQ(options.dpi, 120.0);
    EXPECT_EQ(options.seed, 42U);
  }
}

TEST(Options, HelpWinsOverEverythingElse) {
  EXPECT_TRUE(std::holds_alternative<HelpWanted>(Parse({"--help"})));
  // A size with a zero side is an error by itself, as the table below shows with 0x5, yet the -h
  // after it still wins.
  EXPECT_TRUE(std::holds_alternative<HelpWanted>(Parse({"--size", "0x0", "-h"})));
}

// Each bad command line is refused with a message naming what is at fault.
TEST(Options, RefusesBadArgumentsNamingThem) {
  const struct {
    std::vector<std::string_view> args;
    // Text the message must contain: the option at fault, the surplus argument, or OUT.gif when
    // the output name is absent or empty.
    std::string_view named;
  } cases[] = {
      {{"out.gif", "--frames", "3"}, "--frames"},
      {{"out.gif", "-x"}, "-x"},
      {{"out.gif", "--size", "0x5"}, "--size"},
      {{"out.gif", "--size", "abc"}, "--size"},
      {{"out.gif", "--size", "640x"}, "--size"},
      {{"out.gif", "--size", "640x480x2"}, "--size"},
      {{"out.gif", "--size", "9000x100"}, "--size"},
      {{"out.gif", "--seconds", "-1"}, "--seconds"},
      {{"out.gif", "--seconds", "0"}, "--seconds"},
      {{"out.gif", "--seconds", "nan"}, "--seconds"},
      {{"out.gif", "--seconds", "2s"}, "--seconds"},
      {{"out.gif", "--dpi", "0"}, "--dpi"},
      {{"out.gif", "--dpi", "inf"}, "--dpi"},
      {{"out.gif", "--seed", "-3"}, "--seed"},
      {{"out.gif", "--seed"}, "--seed"},
      {{}, "OUT.gif"},
      {{"--seed", "1"}, "OUT.gif"},
      {{""}, "OUT.gif"},
      {{"a.gif", "b.gif"}, "b.gif"},
  };
  for (const auto& c : cases) {
    const ParseResult result = Parse(c.args);
    const auto* error = std::get_if<UsageError>(&result);
    // This must be an ASSERT, as the lines below dereference the pointer, which is null when the
    // arguments were accepted.
    ASSERT_NE(error, nullptr) << "accepted: " << c.named;
    EXPECT_NE(error->message.find(c.named), std::string::npos) << error->message;
    EXPECT_EQ(error->message.find('\n'), std::string::npos) << error->message;
  }
}

}  // namespace
}  // namespace preview
