/*
 * Runs the form's routine for one event and turns the two exceptions that stop a program into a
 * result, letting other exceptions through to the caller.
 */
#include "host/common/dispatch.h"

namespace host {

Delivery Deliver(Form& form, Event event) {
  try {
    switch (event) {
      case Event::Activate:
        form.Activate();
        break;
      case Event::Click:
        form.Click();
        break;
      case Event::Timer:
        form.Timer();
        break;
    }
  } catch (const ProgramEnd&) {
    return {Delivery::Result::Ended, {}};
  } catch (const RunTimeError& error) {
    return {Delivery::Result::Failed, std::string("rosefall: ") + error.what()};
  }
  return {};
}

}  // namespace host
