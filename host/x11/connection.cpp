#include "host/x11/connection.h"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdlib>

namespace host::x11 {
namespace {

constexpr char kLostConnection[] = "rosefall: lost the connection to the display\n";

constexpr std::array<const char*, 11> kAtomNames{"WM_PROTOCOLS",
                                                 "WM_DELETE_WINDOW",
                                                 "_NET_WM_STATE",
                                                 "_NET_WM_STATE_FULLSCREEN",
                                                 "_NET_WM_STATE_SKIP_TASKBAR",
                                                 "_NET_WM_STATE_SKIP_PAGER",
                                                 "_NET_WM_NAME",
                                                 "_NET_WM_WINDOW_TYPE",
                                                 "_NET_WM_WINDOW_TYPE_NORMAL",
                                                 "_MOTIF_WM_HINTS",
                                                 "UTF8_STRING"};

// Xlib's error handler has no argument of its own; the trap is found again
// through the display, filed under a context named for it.
XContext TrapContext() { return XrmStringToQuark("rosefall-error-trap"); }

// The server has gone: nothing can be drawn or delivered any more. Xlib must not
// get control back (its default prints several lines and exits), and a core dump
// would say nothing useful.
int OnConnectionLost(Display* /*display*/) {
  const ssize_t written = write(STDERR_FILENO, kLostConnection, sizeof kLostConnection - 1);
  static_cast<void>(written);
  _exit(1);
}

Atoms InternAtoms(Display* display) {
  std::array<Atom, kAtomNames.size()> got{};
  XInternAtoms(display, const_cast<char**>(kAtomNames.data()), static_cast<int>(kAtomNames.size()), False, got.data());
  return {got[0], got[1], got[2], got[3], got[4], got[5], got[6], got[7], got[8], got[9], got[10]};
}

std::string CannotOpen() {
  const char* name = std::getenv("DISPLAY");
  if (name == nullptr || *name == '\0') return "rosefall: no display: DISPLAY is not set";
  return std::string("rosefall: cannot open display \"") + name + "\"";
}

// The size of the CRTC that shows the primary output, if it is lit.
bool PrimaryCrtc(Display* display, ::Window root, XRRScreenResources& resources, PixelRect& out) {
  const RROutput primary = XRRGetOutputPrimary(display, root);
  if (primary == kNone) return false;
  XRROutputInfo* output = XRRGetOutputInfo(display, &resources, primary);
  if (output == nullptr) return false;
  XRRCrtcInfo* crtc = output->crtc != kNone ? XRRGetCrtcInfo(display, &resources, output->crtc) : nullptr;
  const bool lit = crtc != nullptr && crtc->width > 0 && crtc->height > 0;
  if (lit) out = {crtc->x, crtc->y, static_cast<int>(crtc->width), static_cast<int>(crtc->height)};
  if (crtc != nullptr) XRRFreeCrtcInfo(crtc);
  XRRFreeOutputInfo(output);
  return lit;
}

}  // namespace

ErrorTrap::ErrorTrap(Display* display) : display_(display) {
  XSaveContext(display_, DefaultRootWindow(display_), TrapContext(), reinterpret_cast<XPointer>(this));
  XSetErrorHandler(&ErrorTrap::OnError);
}

ErrorTrap::~ErrorTrap() { XDeleteContext(display_, DefaultRootWindow(display_), TrapContext()); }

int ErrorTrap::OnError(Display* display, XErrorEvent* error) {
  XPointer found = nullptr;
  if (XFindContext(display, DefaultRootWindow(display), TrapContext(), &found) == 0 && found != nullptr) {
    reinterpret_cast<ErrorTrap*>(found)->Record(*error);
  }
  return 0;
}

void ErrorTrap::Record(const XErrorEvent& error) {
  if (std::find(watched_.begin(), watched_.end(), error.resourceid) != watched_.end()) failed_ = true;
}

std::unique_ptr<Connection> Connection::Open(std::string& error) {
  XSetIOErrorHandler(&OnConnectionLost);
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) {
    error = CannotOpen();
    return nullptr;
  }
  return std::unique_ptr<Connection>(new Connection(display));
}

Connection::Connection(Display* display)
    : display_(display), errors_(std::make_unique<ErrorTrap>(display)), atoms_(InternAtoms(display)) {
  // Asked of the core protocol first: libXrandr keeps a record it never frees
  // for a display that lacks the extension.
  int opcode = 0;
  int event_base = 0;
  int error_base = 0;
  if (XQueryExtension(display_, "RANDR", &opcode, &event_base, &error_base) == False) return;
  if (XRRQueryExtension(display_, &randr_event_base_, &error_base) == False) randr_event_base_ = -1;
}

Connection::~Connection() {
  errors_.reset();
  XCloseDisplay(display_);
}

PixelRect Connection::PrimaryMonitor() const {
  const int screen = DefaultScreen(display_);
  PixelRect bounds{0, 0, DisplayWidth(display_, screen), DisplayHeight(display_, screen)};
  if (randr_event_base_ < 0) return bounds;
  XRRScreenResources* resources = XRRGetScreenResourcesCurrent(display_, root());
  if (resources == nullptr) return bounds;
  PixelRect primary;
  if (PrimaryCrtc(display_, root(), *resources, primary)) bounds = primary;
  XRRFreeScreenResources(resources);
  return bounds;
}

}  // namespace host::x11
