// The pixels of a colour as runs one pixel high: every pixel painted once, no
// pixel painted that was not asked for, neighbours in a row joined, in whatever
// order the points come.
#include "host/win32/pixel_runs.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace {

using host::PixelPoint;
using host::PixelRect;

struct Case {
  std::string name;
  std::vector<PixelPoint> points;
  std::vector<PixelRect> runs;
};

// Test names show the case, not its bytes.
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

// A drop's outline at radius 2 as runs: the top and bottom rows joined, the
// sides a pixel each.
std::vector<PixelRect> OutlineRuns() {
  return {{1, 0, 3, 1}, {0, 1, 1, 1}, {4, 1, 1, 1}, {0, 2, 1, 1},
          {4, 2, 1, 1}, {0, 3, 1, 1}, {4, 3, 1, 1}, {1, 4, 3, 1}};
}

class RowRuns : public testing::TestWithParam<Case> {};

TEST_P(RowRuns, JoinNeighboursInARowOnly) { EXPECT_EQ(host::win32::RowRuns(GetParam().points), GetParam().runs); }

INSTANTIATE_TEST_SUITE_P(
    Win32, RowRuns,
    testing::Values(
        Case{"Nothing", {}, {}}, Case{"OnePixel", {{5, 7}}, {{5, 7, 1, 1}}},
        Case{"NeighboursJoin", {{3, 2}, {4, 2}, {5, 2}}, {{3, 2, 3, 1}}},
        Case{"GapSplits", {{3, 2}, {5, 2}}, {{3, 2, 1, 1}, {5, 2, 1, 1}}},
        Case{"RowEndDoesNotRunIntoNextRow", {{9, 2}, {10, 3}}, {{9, 2, 1, 1}, {10, 3, 1, 1}}},
        Case{"SameColumnNextRowIsItsOwnRun", {{4, 0}, {4, 1}}, {{4, 0, 1, 1}, {4, 1, 1, 1}}},
        // The outline in row order, and as the surface model may hand it over, in no order.
        Case{"CircleOutline",
             {{1, 0}, {2, 0}, {3, 0}, {0, 1}, {4, 1}, {0, 2}, {4, 2}, {0, 3}, {4, 3}, {1, 4}, {2, 4}, {3, 4}},
             OutlineRuns()},
        Case{"CircleOutlineInAnyOrder",
             {{4, 3}, {2, 0}, {0, 2}, {3, 4}, {1, 0}, {4, 1}, {0, 3}, {2, 4}, {3, 0}, {0, 1}, {4, 2}, {1, 4}},
             OutlineRuns()},
        Case{"RowsFromBottomToTop", {{6, 5}, {5, 5}, {2, 1}, {1, 1}}, {{1, 1, 2, 1}, {5, 5, 2, 1}}}),
    [](const testing::TestParamInfo<Case>& test) { return test.param.name; });

}  // namespace
