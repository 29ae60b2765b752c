// What poke and its hook in the program share: the mark on poke's request, and
// the two events by which they hand over. The hook sets the first once the
// repaint is on the screen, poke the second once the screenshot is taken.
#pragma once

#include <windows.h>

constexpr WPARAM kRepaintRequest = 0x52455041;
constexpr wchar_t kHeldEvent[] = L"rosefall-e2e-held";
constexpr wchar_t kResumeEvent[] = L"rosefall-e2e-resume";
constexpr DWORD kHoldLimitMs = 30000;  // the program goes on by itself after this
