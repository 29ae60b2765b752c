// The host run-time: the services the program's own routines ask of the platform.
//
// The program's logic lives in three event routines of its one window. Everything
// else (the window itself, its panels, the timer, drawing, event delivery, random
// numbers, the end of the program) is the host's, and this header is all of it that
// the routines see. Each platform supplies a backend (host/x11, host/win32, and
// host/offscreen for tests and previews); the routines never know which one runs.
#pragma once

#include <cstdint>
#include <exception>
#include <memory>
#include <string>
#include <string_view>

namespace host {

struct WindowDescription;

// Positions, sizes and radii are twips (1/1440 inch) from the top-left corner of the
// window surface, y growing downward. They travel as single-precision values.
using Single = float;

// A colour is &H00BBGGRR. With the top bit set it names a system colour by index.
using Colour = std::uint32_t;

// Every window operation reports a 32-bit status; a negative one is a failure.
using Status = std::int32_t;
constexpr Status kStatusOk = 0;
constexpr Status kStatusFailed = static_cast<Status>(0x80004005U);

enum class Operation { Width, Height, BackColor, Circle };
std::string_view OperationName(Operation operation);

// The flag word of a Circle call says which optional arguments were given.
constexpr std::int32_t kCircleNothingGiven = 0;
constexpr std::int32_t kCircleColourGiven = 2;

class Window;

// The host's run-time error. Raising it leaves the running routine at the failing
// call; what was already written stays written. The backend that delivered the
// event catches it and ends the program in the host's own way.
class RunTimeError : public std::exception {
 public:
  RunTimeError(Operation operation, Status status);
  [[nodiscard]] Operation operation() const { return operation_; }
  [[nodiscard]] Status status() const { return status_; }
  [[nodiscard]] const char* what() const noexcept override { return message_.c_str(); }

 private:
  Operation operation_;
  Status status_;
  std::string message_;
};

// Hands a failed operation to the host, which raises its run-time error.
[[noreturn]] void Raise(Status status, Operation operation);

// Thrown by End(); the backend that delivered the event stops the program.
struct ProgramEnd {};

// The end of the program: it stops at once and no event follows.
[[noreturn]] void End();

// The window services. The public calls check the status of the backend's
// operation and raise the run-time error on failure, so a routine reads straight
// through; a backend implements the protected operations.
class Window {
 public:
  Window() = default;
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;
  Window(Window&&) = delete;
  Window& operator=(Window&&) = delete;
  virtual ~Window() = default;

  // Outer size in twips; with no border it equals the drawing area.
  Single Width();
  Single Height();
  Colour BackColor();

  // A full circle outline in the window's ForeColor (nothing optional given).
  void Circle(Single x, Single y, Single radius);
  // The same in the colour given (flag word 2).
  void Circle(Single x, Single y, Single radius, Colour colour);

 protected:
  virtual Status ReadWidth(Single& out) = 0;
  virtual Status ReadHeight(Single& out) = 0;
  virtual Status ReadBackColor(Colour& out) = 0;
  // Start angle, end angle and aspect are 0 when not given, as here always.
  virtual Status DrawCircle(std::int32_t flags, Single x, Single y, Single radius, Colour colour, Single start,
                            Single end, Single aspect) = 0;
};

// The random generator. Reseed restarts it from a seed taken from the clock; a
// draw is the next uniform value r with 0 <= r < 1.
class Random {
 public:
  Random() = default;
  Random(const Random&) = delete;
  Random& operator=(const Random&) = delete;
  Random(Random&&) = delete;
  Random& operator=(Random&&) = delete;
  virtual ~Random() = default;
  virtual void Reseed() = 0;
  virtual Single Draw() = 0;
};

// What the window object is given when the host creates it.
struct Services {
  Window& form1;  // the window that start-up shows, the global reference Form1
  Random& random;
};

// The window object: the host delivers its events one at a time, each routine
// running to its end before the next. An event it has no routine for keeps an
// empty body here and has only the host's own effect.
class Form {
 public:
  Form() = default;
  Form(const Form&) = delete;
  Form& operator=(const Form&) = delete;
  Form(Form&&) = delete;
  Form& operator=(Form&&) = delete;
  virtual ~Form() = default;
  virtual void Activate() {}
  virtual void Click() {}
  virtual void Timer() {}  // the window's one timer
};

// What the program hands the host at start: its one window description, and how
// to create the window object for it. The project declares one thread.
struct Project {
  const WindowDescription* window = nullptr;
  std::unique_ptr<Form> (*create_form)(Services& services) = nullptr;
};

// Builds the window from the description, shows it, delivers events; never returns.
// The process ends inside the host, with status 0 on End or a close by the system.
[[noreturn]] void Start(const Project& project);

}  // namespace host
