#include "host/x11/window.h"

#include <array>
#include <vector>

namespace host::x11 {
namespace {

constexpr char kResourceName[] = "rosefall";
constexpr char kResourceClass[] = "Rosefall";
constexpr Colour kWindowFrame = 0x80000006;  // the system colour a panel's border is drawn in

constexpr long kPanelEvents = 0;  // a panel takes no events of its own
constexpr long kButtonEvents = ButtonPressMask | ButtonReleaseMask;
constexpr long kWindowEvents = ExposureMask | StructureNotifyMask | LeaveWindowMask | kButtonEvents;

// The themed arrow, else the cursor font's: a bare server's root cursor is a cross.
Cursor ArrowCursor(Display* display) {
  const Cursor themed = XcursorLibraryLoadCursor(display, "left_ptr");
  return themed != kNone ? themed : XCreateFontCursor(display, XC_left_ptr);
}

unsigned Unsigned(int pixels) { return static_cast<unsigned>(std::max(pixels, 1)); }

::Window CreateTopLevel(Connection& connection, const WindowPolicy& policy, Colour back_color,
                        const VisualFormat& format) {
  XSetWindowAttributes attributes{};
  attributes.background_pixel = ToPixel(back_color, format.pixels);
  attributes.border_pixel = 0;
  attributes.event_mask = kWindowEvents;
  attributes.cursor = ArrowCursor(connection.display());
  const PixelRect& at = policy.geometry;
  return XCreateWindow(connection.display(), connection.root(), at.x, at.y, Unsigned(at.width), Unsigned(at.height), 0,
                       format.depth, InputOutput, format.visual, CWBackPixel | CWBorderPixel | CWEventMask | CWCursor,
                       &attributes);
}

void SetNames(Connection& connection, ::Window window, std::string_view caption) {
  Display* display = connection.display();
  const std::string name(caption);
  XStoreName(display, window, name.c_str());
  XChangeProperty(display, window, connection.atoms().net_wm_name, connection.atoms().utf8_string, 8, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(name.data()), static_cast<int>(name.size()));
  XClassHint hint{const_cast<char*>(kResourceName), const_cast<char*>(kResourceClass)};
  XSetClassHint(display, window, &hint);
}

void SetHints(Connection& connection, ::Window window, const WindowPolicy& policy) {
  const PixelRect& at = policy.geometry;
  XSizeHints size{};
  size.flags = PSize | (policy.hints.program_position ? PPosition : 0);
  size.x = at.x;
  size.y = at.y;
  size.width = at.width;
  size.height = at.height;
  if (policy.hints.fixed_size) {
    size.flags |= PMinSize | PMaxSize;
    size.min_width = size.max_width = at.width;
    size.min_height = size.max_height = at.height;
  }
  XSetWMNormalHints(connection.display(), window, &size);
  XWMHints wm{};
  wm.flags = InputHint | StateHint;
  wm.input = True;
  wm.initial_state = NormalState;
  XSetWMHints(connection.display(), window, &wm);
}

void SetState(Connection& connection, ::Window window, const NetState& state) {
  const Atoms& atoms = connection.atoms();
  std::vector<Atom> set;
  if (state.fullscreen) set.push_back(atoms.net_wm_state_fullscreen);
  if (state.skip_taskbar) set.push_back(atoms.net_wm_state_skip_taskbar);
  if (state.skip_pager) set.push_back(atoms.net_wm_state_skip_pager);
  XChangeProperty(connection.display(), window, atoms.net_wm_state, XA_ATOM, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(set.data()), static_cast<int>(set.size()));
}

void SetWindowManagerProperties(Connection& connection, ::Window window, const WindowPolicy& policy) {
  const Atoms& atoms = connection.atoms();
  SetNames(connection, window, policy.caption);
  SetHints(connection, window, policy);
  Atom protocols = atoms.wm_delete_window;
  XSetWMProtocols(connection.display(), window, &protocols, 1);
  SetState(connection, window, policy.state);
  XChangeProperty(connection.display(), window, atoms.net_wm_window_type, XA_ATOM, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(&atoms.net_wm_window_type_normal), 1);
  const std::array<long, 5> motif{kMotifHintsDecorations, 0, policy.decorations, 0, 0};
  XChangeProperty(connection.display(), window, atoms.motif_wm_hints, atoms.motif_wm_hints, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(motif.data()), static_cast<int>(motif.size()));
}

// The panel's face inside its border, as a server pixmap.
Pixmap PanelPixmap(Connection& connection, ::Window parent, const Panel& panel, PixelRect inner,
                   const VisualFormat& format) {
  Display* display = connection.display();
  const std::vector<Colour> face = panel.Face();
  const auto width = static_cast<unsigned>(inner.width);
  const auto height = static_cast<unsigned>(inner.height);
  std::vector<char> data(static_cast<std::size_t>(width) * height * 4);
  XImage* image = XCreateImage(display, format.visual, static_cast<unsigned>(format.depth), ZPixmap, 0, data.data(),
                               width, height, 32, 0);
  for (int y = 0; y < inner.height; ++y) {
    for (int x = 0; x < inner.width; ++x)
      XPutPixel(image, x, y, ToPixel(face[PixelIndex(x, y, panel.place.width)], format.pixels));
  }
  const Pixmap pixmap = XCreatePixmap(display, parent, width, height, static_cast<unsigned>(format.depth));
  GC gc = XCreateGC(display, pixmap, 0, nullptr);
  XPutImage(display, pixmap, gc, image, 0, 0, 0, 0, width, height);
  XFreeGC(display, gc);
  image->data = nullptr;  // the vector owns the pixels
  XDestroyImage(image);
  return pixmap;
}

// The server repaints a panel from its background pixmap by itself, and the
// panel's own window clips the parent's drawing, so drops never land on it.
// Buttons over it go nowhere: it selects none and passes none up.
void CreatePanel(Connection& connection, const Session& session, ::Window parent, const Panel& panel,
                 const VisualFormat& format) {
  const PanelPolicy policy = PanelPolicyFor(*panel.settings, panel.place);
  const PixelRect& inner = policy.inner;
  if (inner.width <= 0 || inner.height <= 0) return;  // nothing to show, and X has no empty windows
  const Pixmap face = PanelPixmap(connection, parent, panel, inner, format);
  XSetWindowAttributes attributes{};
  attributes.background_pixmap = face;
  attributes.border_pixel = ToPixel(session.Resolve(kWindowFrame), format.pixels);
  attributes.event_mask = kPanelEvents;
  attributes.do_not_propagate_mask = kButtonEvents;
  const ::Window child =
      XCreateWindow(connection.display(), parent, inner.x, inner.y, static_cast<unsigned>(inner.width),
                    static_cast<unsigned>(inner.height), policy.border_width, format.depth, InputOutput, format.visual,
                    CWBackPixmap | CWBorderPixel | CWEventMask | CWDontPropagate, &attributes);
  XFreePixmap(connection.display(), face);  // the window keeps its background
  connection.errors().Watch(child);
  XMapWindow(connection.display(), child);
}

}  // namespace

std::optional<VisualFormat> DefaultTrueColour(Display* display, std::string& error) {
  const int screen = DefaultScreen(display);
  Visual* visual = DefaultVisual(display, screen);
  if (visual == nullptr || visual->c_class != TrueColor) {
    error = "rosefall: the display's default visual is not true colour";
    return std::nullopt;
  }
  return VisualFormat{visual, DefaultDepth(display, screen), {visual->red_mask, visual->green_mask, visual->blue_mask}};
}

::Window CreateWindow(Connection& connection, const Session& session, const WindowPolicy& policy,
                      const VisualFormat& format) {
  const ::Window window = CreateTopLevel(connection, policy, session.Resolve(policy.background), format);
  connection.errors().Watch(window);
  SetWindowManagerProperties(connection, window, policy);
  CreatePanels(connection, session, window, format);
  return window;
}

// Each panel is stacked above the ones created before it.
void CreatePanels(Connection& connection, const Session& session, ::Window parent, const VisualFormat& format) {
  for (const Panel& panel : session.panels()) CreatePanel(connection, session, parent, panel, format);
}

void Show(Connection& connection, ::Window window) { XMapWindow(connection.display(), window); }

}  // namespace host::x11
