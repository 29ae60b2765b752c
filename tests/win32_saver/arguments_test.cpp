// The screen saver's command line in every spelling Windows uses, and the ones
// that must be turned down.
#include "host/win32_saver/arguments.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace host::win32_saver {
namespace {

struct Case {
  std::vector<std::wstring_view> arguments;
  SaverMode mode;
  std::uint64_t window;
  // For Invalid: a piece the line for the user must hold.
  std::wstring_view problem_mentions;
};

std::string Describe(const std::vector<std::wstring_view>& arguments) {
  std::string text = "[";
  for (const std::wstring_view argument : arguments) {
    text += " '";
    for (const wchar_t c : argument) text += c < 128 ? static_cast<char>(c) : '?';
    text += "'";
  }
  return text + " ]";
}

TEST(SaverArgumentsTest, EveryFormTheSystemSendsAndTheOnesTurnedDown) {
  const std::vector<Case> cases = {
      // Full screen.
      {{L"/s"}, SaverMode::Screen, 0, {}},
      {{L"/S"}, SaverMode::Screen, 0, {}},
      {{L"-s"}, SaverMode::Screen, 0, {}},
      {{L"-S"}, SaverMode::Screen, 0, {}},
      // The preview, with its window apart, joined by a colon, or joined directly.
      {{L"/p", L"1234"}, SaverMode::Preview, 1234, {}},
      {{L"/P", L"1234"}, SaverMode::Preview, 1234, {}},
      {{L"-p", L"1234"}, SaverMode::Preview, 1234, {}},
      {{L"/p:1234"}, SaverMode::Preview, 1234, {}},
      {{L"/p1234"}, SaverMode::Preview, 1234, {}},
      {{L"/p", L"4294967295"}, SaverMode::Preview, 4294967295, {}},
      // The settings, with the dialog's window as the box's owner, or with none.
      {{}, SaverMode::Settings, 0, {}},
      {{L"/c"}, SaverMode::Settings, 0, {}},
      {{L"/C"}, SaverMode::Settings, 0, {}},
      {{L"-c"}, SaverMode::Settings, 0, {}},
      {{L"/c:1234"}, SaverMode::Settings, 1234, {}},
      {{L"/c", L"1234"}, SaverMode::Settings, 1234, {}},
      // A password: refused, whatever window comes with it.
      {{L"/a"}, SaverMode::Password, 0, {}},
      {{L"/A", L"1234"}, SaverMode::Password, 0, {}},
      {{L"/a:1234"}, SaverMode::Password, 0, {}},
      // A preview without a window to draw in.
      {{L"/p"}, SaverMode::Invalid, 0, L"/p needs the number of the window"},
      {{L"/p:"}, SaverMode::Invalid, 0, L"/p needs the number of the window"},
      {{L"/p", L"0"}, SaverMode::Invalid, 0, L"not a window number: \"0\""},
      {{L"/p", L"abc"}, SaverMode::Invalid, 0, L"not a window number: \"abc\""},
      {{L"/p", L"-5"}, SaverMode::Invalid, 0, L"not a window number: \"-5\""},
      {{L"/p", L"12x"}, SaverMode::Invalid, 0, L"not a window number: \"12x\""},
      {{L"/p:0x10"}, SaverMode::Invalid, 0, L"not a window number: \"0x10\""},
      {{L"/p", L"18446744073709551616"}, SaverMode::Invalid, 0, L"not a window number: \"18446744073709551616\""},
      {{L"/c:abc"}, SaverMode::Invalid, 0, L"not a window number: \"abc\""},
      // What the system never sends.
      {{L"/x"}, SaverMode::Invalid, 0, L"unknown argument \"/x\""},
      {{L"s"}, SaverMode::Invalid, 0, L"unknown argument \"s\""},
      {{L"/"}, SaverMode::Invalid, 0, L"unknown argument \"/\""},
      {{L""}, SaverMode::Invalid, 0, L"unknown argument \"\""},
      {{L"/save"}, SaverMode::Invalid, 0, L"unknown argument \"/save\""},
      {{L"/s", L"1234"}, SaverMode::Invalid, 0, L"unexpected argument \"1234\""},
      {{L"/p", L"1234", L"5"}, SaverMode::Invalid, 0, L"unexpected argument \"5\""},
      {{L"/p:1234", L"/s"}, SaverMode::Invalid, 0, L"unexpected argument \"/s\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Describe(c.arguments));
    const SaverCommand command = ParseSaverArguments(c.arguments);
    EXPECT_EQ(command.mode, c.mode);
    EXPECT_EQ(command.window, c.window);
    if (c.mode == SaverMode::Invalid) {
      EXPECT_TRUE(command.problem.starts_with(L"rosefall.scr: "));
      EXPECT_NE(command.problem.find(c.problem_mentions), std::wstring::npos);
    } else {
      EXPECT_TRUE(command.problem.empty());
    }
  }
}

}  // namespace
}  // namespace host::win32_saver
