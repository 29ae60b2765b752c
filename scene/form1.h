// Form1, the window object: it owns the drop tables and routes its events into
// the rain field. Activate seeds the drops, Timer1's tick moves them, a click on
// the window's surface ends the program. No other event has a routine.
#pragma once

#include <memory>

#include "host/host.h"
#include "rain/drops.h"

namespace scene {

class Form1 final : public host::Form {
 public:
  explicit Form1(host::Services& services) : window_(services.form1), random_(services.random) {}

  void Activate() override;
  void Click() override;
  void Timer() override;

  [[nodiscard]] const rain::DropTables& tables() const { return tables_; }
  [[nodiscard]] rain::DropTables& tables() { return tables_; }

 private:
  host::Window& window_;
  host::Random& random_;
  rain::DropTables tables_;
};

std::unique_ptr<host::Form> CreateForm1(host::Services& services);

}  // namespace scene
