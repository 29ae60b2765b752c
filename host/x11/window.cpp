#include "host/x11/window.h"

#include <array>

#include "host/common/image.h"
#include "host/common/panels.h"

namespace host::x11 {
namespace {

constexpr char kResourceName[] = "rosefall";
constexpr char kResourceClass[] = "Rosefall";

// _MOTIF_WM_HINTS: flags, functions, decorations, input mode, status; the flag
// says only the decorations are given, and they are none.
constexpr long kMotifHintsDecorations = 1L << 1;
constexpr std::array<long, 5> kNoDecorations{kMotifHintsDecorations, 0, 0, 0, 0};

constexpr long kPanelEvents = 0;  // a panel takes no events of its own
constexpr long kButtonEvents = ButtonPressMask | ButtonReleaseMask;
constexpr long kWindowEvents = ExposureMask | StructureNotifyMask | kButtonEvents;

// The themed arrow, else the cursor font's: a bare server's root cursor is a cross.
Cursor ArrowCursor(Display* display) {
  const Cursor themed = XcursorLibraryLoadCursor(display, "left_ptr");
  return themed != kNone ? themed : XCreateFontCursor(display, XC_left_ptr);
}

::Window CreateTopLevel(Connection& connection, PixelRect bounds, Colour back_color, const VisualFormat& format) {
  XSetWindowAttributes attributes{};
  attributes.background_pixel = ToPixel(ResolveColour(back_color), format.pixels);
  attributes.border_pixel = 0;
  attributes.event_mask = kWindowEvents;
  attributes.cursor = ArrowCursor(connection.display());
  return XCreateWindow(connection.display(), connection.root(), bounds.x, bounds.y, static_cast<unsigned>(bounds.width),
                       static_cast<unsigned>(bounds.height), 0, format.depth, InputOutput, format.visual,
                       CWBackPixel | CWBorderPixel | CWEventMask | CWCursor, &attributes);
}

void SetAtoms(Connection& connection, ::Window window, Atom property, const Atom* atoms, int count) {
  XChangeProperty(connection.display(), window, property, XA_ATOM, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(atoms), count);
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

// Placement and size as the program's own, so a window manager without
// full-screen support still puts the window where it was created.
void SetHints(Connection& connection, ::Window window, PixelRect bounds) {
  XSizeHints size{};
  size.flags = PPosition | PSize;
  size.x = bounds.x;
  size.y = bounds.y;
  size.width = bounds.width;
  size.height = bounds.height;
  XSetWMNormalHints(connection.display(), window, &size);
  XWMHints wm{};
  wm.flags = InputHint | StateHint;
  wm.input = True;
  wm.initial_state = NormalState;
  XSetWMHints(connection.display(), window, &wm);
}

void SetWindowManagerProperties(Connection& connection, ::Window window, std::string_view caption, PixelRect bounds) {
  const Atoms& atoms = connection.atoms();
  SetNames(connection, window, caption);
  SetHints(connection, window, bounds);
  Atom protocols = atoms.wm_delete_window;
  XSetWMProtocols(connection.display(), window, &protocols, 1);
  const std::array<Atom, 3> state{atoms.net_wm_state_fullscreen, atoms.net_wm_state_skip_taskbar,
                                  atoms.net_wm_state_skip_pager};
  SetAtoms(connection, window, atoms.net_wm_state, state.data(), static_cast<int>(state.size()));
  SetAtoms(connection, window, atoms.net_wm_window_type, &atoms.net_wm_window_type_normal, 1);
  XChangeProperty(connection.display(), window, atoms.motif_wm_hints, atoms.motif_wm_hints, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(kNoDecorations.data()),
                  static_cast<int>(kNoDecorations.size()));
}

// The panel's whole face, picture and BackColor around it, as a server pixmap.
Pixmap PanelPixmap(Connection& connection, ::Window parent, const PanelSettings& panel, PixelRect place,
                   const VisualFormat& format) {
  Display* display = connection.display();
  Image picture;
  std::string ignored;
  if (!DecodeGif(panel.picture, picture, ignored)) picture = {};  // an unreadable picture shows none
  const auto width = static_cast<unsigned>(place.width);
  const auto height = static_cast<unsigned>(place.height);
  std::vector<char> data(static_cast<std::size_t>(width) * height * 4);
  XImage* image = XCreateImage(display, format.visual, static_cast<unsigned>(format.depth), ZPixmap, 0, data.data(),
                               width, height, 32, 0);
  const Colour back = ResolveColour(panel.back_color);
  for (int y = 0; y < place.height; ++y) {
    for (int x = 0; x < place.width; ++x)
      XPutPixel(image, x, y, ToPixel(PanelPixel(picture, back, x, y), format.pixels));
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
void CreatePanel(Connection& connection, ::Window parent, const PanelSettings& panel, PixelRect place,
                 const VisualFormat& format) {
  if (place.width <= 0 || place.height <= 0) return;  // nothing to show, and X has no empty windows
  const Pixmap face = PanelPixmap(connection, parent, panel, place, format);
  XSetWindowAttributes attributes{};
  attributes.background_pixmap = face;
  attributes.border_pixel = 0;
  attributes.event_mask = kPanelEvents;
  attributes.do_not_propagate_mask = kButtonEvents;
  const ::Window child =
      XCreateWindow(connection.display(), parent, place.x, place.y, static_cast<unsigned>(place.width),
                    static_cast<unsigned>(place.height), 0, format.depth, InputOutput, format.visual,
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

BuiltWindow BuildWindow(Connection& connection, const WindowDescription& description, PixelRect bounds,
                        double twips_per_pixel, const VisualFormat& format) {
  BuiltWindow built;
  built.window = CreateTopLevel(connection, bounds, description.form.back_color, format);
  connection.errors().Watch(built.window);
  SetWindowManagerProperties(connection, built.window, description.form.caption, bounds);
  for (const PanelSettings& panel : description.panels) {
    const PixelRect place = ToPixels(panel.place, twips_per_pixel);
    CreatePanel(connection, built.window, panel, place, format);
    built.panels.push_back(place);
  }
  return built;
}

void Show(Connection& connection, ::Window window) { XMapWindow(connection.display(), window); }

}  // namespace host::x11
