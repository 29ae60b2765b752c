// What Windows does for the saver's session: paints each routine's net change on
// the saver window with GDI, reads the pacer's clock, and tells the user of a
// failure in a message box (and on stderr, for a console that started it). A
// preview's window may go with its parent in the middle of a routine: the
// routine goes on unharmed, painting nothing, and the saver ends at the next
// message.
#pragma once

#include <span>
#include <string_view>

#include "host/common/session.h"
#include "host/win32/pacer.h"
#include "host/win32/windows.h"
#include "host/win32_saver/window.h"

namespace host::win32_saver {

class SaverSink final : public Sink {
 public:
  SaverSink(const SaverWindow& window, const win32::Pacer& pacer) : window_(window), pacer_(pacer) {}

  void Paint(std::span<const ColourChange> changes) override;
  [[nodiscard]] Nanos Now() override { return pacer_.Now(); }
  void Report(std::string_view line) override;
  [[nodiscard]] Colour SystemColour(int index) override;

 private:
  const SaverWindow& window_;
  const win32::Pacer& pacer_;
};

// A failure's one line for the user: on stderr, and in an error box owned by
// owner (or by none).
void TellUser(HWND owner, std::wstring_view line);

}  // namespace host::win32_saver
