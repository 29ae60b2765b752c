// What Windows does for the session: paints each routine's net change on the
// window with GDI, reads the pacer's clock, tells the user of a failure, and
// knows the system's colours.
#pragma once

#include <span>
#include <string_view>

#include "host/common/session.h"
#include "host/win32/pacer.h"
#include "host/win32/window.h"

namespace host::win32 {

class GdiSink final : public Sink {
 public:
  GdiSink(const NativeWindows& windows, const Pacer& pacer) : windows_(windows), pacer_(pacer) {}

  void Paint(std::span<const ColourChange> changes) override;
  [[nodiscard]] Nanos Now() override { return pacer_.Now(); }
  void Report(std::string_view line) override;
  [[nodiscard]] Colour SystemColour(int index) override;
  [[nodiscard]] Status Check(Operation operation) override;

 private:
  const NativeWindows& windows_;
  const Pacer& pacer_;
};

}  // namespace host::win32
