/*
 * Turns the status codes of a backend's window operations into C++ exceptions. Each public Window
 * call runs one protected virtual operation and, when the status is negative, passes it with the
 * operation's tag to Raise, which throws an error whose message is already built. End leaves a
 * routine the same way, with a type that carries no data.
 */
#include "host/host.h"

#include <cstdio>

namespace host {

std::string_view OperationName(Operation operation) {
  switch (operation) {
    case Operation::Width:
      return "Width";
    case Operation::Height:
      return "Height";
    case Operation::BackColor:
      return "BackColor";
    case Operation::Circle:
      return "Circle";
  }
  return "operation";
}

namespace {

// The longest result, a BackColor failure with an eleven-character status, takes 69 characters, so
// the buffer holds it. kStatusFailed prints as -2147467259 (0x80004005).
std::string Describe(Operation operation, Status status) {
  char text[96];
  std::snprintf(text, sizeof text, "run-time error: %.*s failed with status %d (0x%08X)",
                static_cast<int>(OperationName(operation).size()), OperationName(operation).data(),
                static_cast<int>(status), static_cast<unsigned>(status));
  return text;
}

}  // namespace

RunTimeError::RunTimeError(Operation operation, Status status)
    : operation_(operation), status_(status), message_(Describe(operation, status)) {}

void Raise(Status status, Operation operation) { throw RunTimeError(operation, status); }

void End() { throw ProgramEnd{}; }

Single Window::Width() {
  Single value = 0;
  if (const Status status = ReadWidth(value); status < 0) Raise(status, Operation::Width);
  return value;
}

Single Window::Height() {
  Single value = 0;
  if (const Status status = ReadHeight(value); status < 0) Raise(status, Operation::Height);
  return value;
}

Colour Window::BackColor() {
  Colour value = 0;
  if (const Status status = ReadBackColor(value); status < 0) Raise(status, Operation::BackColor);
  return value;
}

void Window::Circle(Single x, Single y, Single radius) {
  // The zero colour is only a filler: the flag word says no colour was given, so this does not ask
  // for black.
  if (const Status status = DrawCircle(kCircleNothingGiven, x, y, radius, 0, 0, 0, 0); status < 0) {
    Raise(status, Operation::Circle);
  }
}

void Window::Circle(Single x, Single y, Single radius, Colour colour) {
  if (const Status status = DrawCircle(kCircleColourGiven, x, y, radius, colour, 0, 0, 0); status < 0) {
    Raise(status, Operation::Circle);
  }
}

}  // namespace host
