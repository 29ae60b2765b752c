// What Windows does for the session, in both programs: paints each routine's
// net change on the window with GDI, reads the pacer's clock, tells the user of
// a failure, and reads the system's colours for the session to resolve.
#pragma once

#include <span>
#include <string_view>

#include "host/common/session.h"
#include "host/win32/pacer.h"
#include "host/win32/windows.h"

namespace host::win32 {

class GdiSink final : public Sink {
 public:
  explicit GdiSink(const Pacer& pacer) : pacer_(pacer) {}

  // The window painted from now on.
  void Attach(HWND hwnd) { hwnd_ = hwnd; }

  // A window that is gone (a preview's, with its parent) takes nothing: the
  // routine goes on unharmed, and the loop ends the session once it looks.
  void Paint(std::span<const ColourChange> changes) override;
  [[nodiscard]] Nanos Now() override { return pacer_.Now(); }
  void Report(std::string_view line) override;
  [[nodiscard]] Colour SystemColour(int index) override;

 private:
  const Pacer& pacer_;
  HWND hwnd_ = nullptr;
};

// A failure's one line for the user: on stderr, for a console that started the
// program, and in an error box for everyone else, owned by owner while it stands.
void TellUser(HWND owner, std::wstring_view line);

}  // namespace host::win32
