#include "host/x11/connection.h"

#include <unistd.h>

#include <X11/Xproto.h>
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>

// Xlib's registry of converters from the wire's events to its own, as
// declared in its header for extension libraries (which also defines min and
// max as macros, so it is not included here).
extern "C" Bool (*XESetWireToEvent(Display* display, int event_number,
                                   Bool (*proc)(Display*, XEvent*, xEvent*)))(Display*, XEvent*, xEvent*);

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

// Xlib must not get control back (its default prints several lines and exits).
int OnConnectionLost(Display* /*display*/) { LostConnection(); }

constexpr std::uint8_t kErrorResponse = 0;
constexpr std::uint8_t kSentByAnotherClient = 0x80;

// An event as the server sent it, in Xlib's form, through the converter Xlib
// (or the extension's library) registered for its type.
bool ToXEvent(Display* display, const xcb_generic_event_t& wire, XEvent& out) {
  const int type = wire.response_type & ~kSentByAnotherClient;
  using Converter = Bool (*)(Display*, XEvent*, xEvent*);
  const Converter convert = XESetWireToEvent(display, type, nullptr);
  XESetWireToEvent(display, type, convert);  // asking took it out
  if (convert == nullptr) return false;
  xEvent copy{};
  static_assert(sizeof copy == 32 && sizeof wire >= sizeof copy);  // every core event is 32 bytes
  std::memcpy(&copy, &wire, sizeof copy);
  // Xlib widens the sequence number against the requests it knows of, and the
  // ones written past it (the drawing) would look lost to it. No event's
  // serial is read here: it is given the last one Xlib has seen answered.
  copy.u.u.sequenceNumber = static_cast<CARD16>(XLastKnownRequestProcessed(display) & 0xFFFFU);
  return convert(display, &out, &copy) != False;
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

// A core dump would say nothing useful.
void LostConnection() {
  const ssize_t written = write(STDERR_FILENO, kLostConnection, sizeof kLostConnection - 1);
  static_cast<void>(written);
  _exit(1);
}

ErrorTrap::ErrorTrap(Display* display) : display_(display) {
  XSaveContext(display_, DefaultRootWindow(display_), TrapContext(), reinterpret_cast<XPointer>(this));
  XSetErrorHandler(&ErrorTrap::OnError);
}

ErrorTrap::~ErrorTrap() { XDeleteContext(display_, DefaultRootWindow(display_), TrapContext()); }

int ErrorTrap::OnError(Display* display, XErrorEvent* error) {
  XPointer found = nullptr;
  if (XFindContext(display, DefaultRootWindow(display), TrapContext(), &found) == 0 && found != nullptr) {
    reinterpret_cast<ErrorTrap*>(found)->Record(error->resourceid);
  }
  return 0;
}

void ErrorTrap::Record(XID resource) {
  if (std::find(watched_.begin(), watched_.end(), resource) != watched_.end()) failed_ = true;
}

std::unique_ptr<Connection> Connection::Open(std::string& error) {
  XSetIOErrorHandler(&OnConnectionLost);
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) {
    error = CannotOpen();
    return nullptr;
  }
  XSetEventQueueOwner(display, XCBOwnsEventQueue);
  return std::unique_ptr<Connection>(new Connection(display));
}

Connection::Connection(Display* display)
    : display_(display),
      xcb_(XGetXCBConnection(display)),
      errors_(std::make_unique<ErrorTrap>(display)),
      atoms_(InternAtoms(display)) {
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

bool Connection::NextEvent(bool read, XEvent& out) {
  for (;;) {
    xcb_generic_event_t* wire = read ? xcb_poll_for_event(xcb_) : xcb_poll_for_queued_event(xcb_);
    if (wire == nullptr) {
      if (xcb_connection_has_error(xcb_) != 0) LostConnection();
      return false;
    }
    read = false;  // one read takes in all the socket has
    const std::unique_ptr<xcb_generic_event_t, decltype(&std::free)> owned(wire, &std::free);
    if (wire->response_type == kErrorResponse) {
      errors_->Record(reinterpret_cast<const xcb_generic_error_t*>(wire)->resource_id);
    } else if (ToXEvent(display_, *wire, out)) {
      return true;
    }
  }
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
