// When the Windows backend delivers Activate: once for the first show, however
// the first WM_ACTIVATE comes or fails to come, then only for the focus coming
// back from another window of the same program.
#include "host/win32/activation.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace {

using host::win32::ActivationGate;
using host::win32::OtherWindow;

// One step: the window shown, or a WM_ACTIVATE (active or not, with whose window
// losing the activation); and whether Activate is to be delivered.
struct Step {
  enum Kind { Shown, Message } kind;
  bool active = true;
  OtherWindow other = OtherWindow::None;
  bool delivers = false;
};

constexpr Step Show(bool delivers) { return {Step::Shown, true, OtherWindow::None, delivers}; }
constexpr Step Activated(OtherWindow other, bool delivers) { return {Step::Message, true, other, delivers}; }
constexpr Step Deactivated(OtherWindow other) { return {Step::Message, false, other, false}; }

struct Case {
  std::string name;
  std::vector<Step> steps;
};

// Test names show the case, not its bytes.
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class ActivationRule : public testing::TestWithParam<Case> {};

TEST_P(ActivationRule, DeliversExactlyWhenDue) {
  ActivationGate gate;
  const std::vector<Step>& steps = GetParam().steps;
  for (std::size_t i = 0; i < steps.size(); ++i) {
    const Step& step = steps[i];
    const bool delivered = step.kind == Step::Shown ? gate.OnShown() : gate.OnActivateMessage(step.active, step.other);
    EXPECT_EQ(delivered, step.delivers) << "step " << i;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Win32, ActivationRule,
    testing::Values(
        Case{"NoMessageAtShowStillActivatesOnce", {Show(true)}},
        Case{"FirstMessageDuringShowActivates", {Activated(OtherWindow::OtherProgram, true), Show(false)}},
        Case{"FirstMessageFromNoWindowActivates", {Activated(OtherWindow::None, true), Show(false)}},
        Case{"DeactivationBeforeShowIsNotTheFirstActivation", {Deactivated(OtherWindow::OtherProgram), Show(true)}},
        Case{"MessageAfterShowFromAnotherProgramDoesNot",
             {Show(true), Activated(OtherWindow::OtherProgram, false), Activated(OtherWindow::None, false)}},
        Case{"BackFromAWindowOfThisProgramActivatesEachTime",
             {Show(true), Activated(OtherWindow::ThisProgram, true), Deactivated(OtherWindow::ThisProgram),
              Activated(OtherWindow::ThisProgram, true)}},
        Case{"DeactivationNeverActivates",
             {Show(true), Deactivated(OtherWindow::ThisProgram), Deactivated(OtherWindow::OtherProgram),
              Deactivated(OtherWindow::None)}},
        Case{"ShownTwiceActivatesOnce", {Show(true), Show(false)}}),
    [](const testing::TestParamInfo<Case>& test) { return test.param.name; });

}  // namespace
