// rosefall's window on the Windows backend with a window object whose Activate
// meets a run-time error, raised the way a failing window operation raises it:
// the host must report it and end the program with status 1.
#include <memory>

#include "host/host.h"
#include "scene/description.h"

namespace {

class FailingForm final : public host::Form {
 public:
  void Activate() override { host::Raise(host::kStatusFailed, host::Operation::Circle); }
};

std::unique_ptr<host::Form> CreateFailingForm(host::Services& /*services*/) { return std::make_unique<FailingForm>(); }

}  // namespace

int main() { host::Start({.window = &scene::Form1Description(), .create_form = &CreateFailingForm}); }
