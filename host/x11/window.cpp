/*
 * Builds the program's top-level X window and one child window for each panel, and writes the
 * properties a window manager reads from the top-level one. CreateWindow makes the window
 * unmapped, sets its properties and then adds the panels, each with its face drawn into a pixmap
 * that becomes its background. Show must come last, because the window manager reads the
 * properties when the window is mapped. Colours pass through the session's Resolve and then
 * ToPixel with the visual's masks, except in a panel's face, whose colours go straight to ToPixel.
 * Requests are only queued on the connection here, and none of the functions flushes it.
 */
#include "host/x11/window.h"

#include <xcb/xcb_cursor.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

namespace host::x11 {
namespace {

constexpr std::string_view kResourceName = "rosefall";
constexpr std::string_view kResourceClass = "Rosefall";
constexpr Colour kWindowFrame = 0x80000006;  // the system colour a panel's border is drawn in

// Used in two opposite ways: the top-level window selects these events, while each panel names
// them as events not to pass up to its parent.
constexpr std::uint32_t kButtonEvents = XCB_EVENT_MASK_BUTTON_PRESS | XCB_EVENT_MASK_BUTTON_RELEASE;
constexpr std::uint32_t kWindowEvents = XCB_EVENT_MASK_EXPOSURE | XCB_EVENT_MASK_STRUCTURE_NOTIFY |
                                        XCB_EVENT_MASK_LEAVE_WINDOW | XCB_EVENT_MASK_FOCUS_CHANGE | kButtonEvents;

// The ICCCM's property layouts, as 32-bit words.
constexpr std::uint32_t kSizeHintsPosition = 1U << 2U;  // PPosition
constexpr std::uint32_t kSizeHintsSize = 1U << 3U;      // PSize
constexpr std::uint32_t kSizeHintsMinSize = 1U << 4U;
constexpr std::uint32_t kSizeHintsMaxSize = 1U << 5U;
// The property has a fixed length, so all eighteen words are sent. Those whose flag is not set in
// word 0 stay zero and are ignored.
constexpr std::size_t kSizeHintsWords = 18;
constexpr std::uint32_t kWmHintsInput = 1U << 0U;
constexpr std::uint32_t kWmHintsState = 1U << 1U;
constexpr std::uint32_t kNormalState = 1;
constexpr std::size_t kWmHintsWords = 9;

// The cursor font's arrow, and its mask beside it.
constexpr std::uint16_t kCursorFontLeftPtr = 68;
constexpr std::uint16_t kFullIntensity = 0xFFFF;

// X refuses a window or pixmap with a zero side, so zero and negative sizes become 1. The upper
// end is not clamped: a side must fit in 16 bits.
std::uint16_t Side(int pixels) { return static_cast<std::uint16_t>(std::max(pixels, 1)); }

// The count is in items of the given format, not in bytes: 18 items of format 32 are 72 bytes. Xcb
// reads format 32 as packed 32-bit words, unlike Xlib, which wants an array of long. Replace mode
// drops whatever the property held before.
void ChangeProperty(const Connection& connection, xcb_window_t window, xcb_atom_t property, xcb_atom_t type,
                    std::uint8_t format, std::size_t count, const void* data) {
  xcb_change_property(connection.xcb(), XCB_PROP_MODE_REPLACE, window, property, type, format,
                      static_cast<std::uint32_t>(count), data);
}

// The themed arrow, else the cursor font's: a bare server's root cursor is a cross.
xcb_cursor_t ArrowCursor(const Connection& connection) {
  xcb_cursor_context_t* context = nullptr;
  xcb_cursor_t cursor = XCB_NONE;
  // The library's parameter is not const, hence the cast. The context exists only if this call
  // succeeds, so it is freed inside the branch; a failure here, or a theme without the arrow,
  // leaves the cursor at XCB_NONE and leads to the fallback.
  if (xcb_cursor_context_new(connection.xcb(), const_cast<xcb_screen_t*>(&connection.screen()), &context) >= 0) {
    cursor = xcb_cursor_load_cursor(context, "left_ptr");
    xcb_cursor_context_free(context);
  }
  if (cursor != XCB_NONE) return cursor;
  const xcb_font_t font = connection.NewId();
  constexpr std::string_view kCursorFont = "cursor";
  xcb_open_font(connection.xcb(), font, static_cast<std::uint16_t>(kCursorFont.size()), kCursorFont.data());
  cursor = connection.NewId();
  // The glyph is 68 and its mask 69, both from the same font. The three zeros make the arrow black
  // and the three full intensities make its outline white.
  xcb_create_glyph_cursor(connection.xcb(), cursor, font, font, kCursorFontLeftPtr, kCursorFontLeftPtr + 1, 0, 0, 0,
                          kFullIntensity, kFullIntensity, kFullIntensity);
  // The cursor keeps its own shape, so the font can be closed as soon as the cursor is created.
  xcb_close_font(connection.xcb(), font);
  return cursor;
}

xcb_window_t CreateTopLevel(Connection& connection, const WindowPolicy& policy, Colour back_color,
                            const VisualFormat& format) {
  const xcb_window_t window = connection.NewId();
  // In the order of their bits: background, border, events, cursor.
  const std::array<std::uint32_t, 4> values{static_cast<std::uint32_t>(ToPixel(back_color, format.pixels)), 0,
                                            kWindowEvents, ArrowCursor(connection)};
  const PixelRect& at = policy.geometry;
  // The values must match the mask bits one for one, lowest bit first. The border pixel is given
  // although the border width is 0: without it the server would copy the parent's border, which it
  // refuses when the depths differ.
  xcb_create_window(connection.xcb(), format.depth, window, connection.root(), static_cast<std::int16_t>(at.x),
                    static_cast<std::int16_t>(at.y), Side(at.width), Side(at.height), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                    format.visual, XCB_CW_BACK_PIXEL | XCB_CW_BORDER_PIXEL | XCB_CW_EVENT_MASK | XCB_CW_CURSOR,
                    values.data());
  return window;
}

// WM_NORMAL_HINTS: the size, the place if it is the program's own, and a
// fixed size as both the least and the largest.
void SetHints(const Connection& connection, xcb_window_t window, const WindowPolicy& policy) {
  const PixelRect& at = policy.geometry;
  std::array<std::uint32_t, kSizeHintsWords> size{};
  // The flags say which words count. A window with its own place and a fixed size gets 8 + 4 = 12
  // here and 16 + 32 more below, 60 in all; one with neither keeps just 8.
  size[0] = kSizeHintsSize | (policy.hints.program_position ? kSizeHintsPosition : 0);
  // A place left of or above the root's origin is negative; the cast keeps its two's complement
  // bits, which the reader takes back as a signed number.
  size[1] = static_cast<std::uint32_t>(at.x);
  size[2] = static_cast<std::uint32_t>(at.y);
  size[3] = static_cast<std::uint32_t>(at.width);
  size[4] = static_cast<std::uint32_t>(at.height);
  if (policy.hints.fixed_size) {
    size[0] |= kSizeHintsMinSize | kSizeHintsMaxSize;
    // Words 5 and 6 are the least width and height, words 7 and 8 the largest. With both pairs
    // equal, the window manager has no range to resize in.
    size[5] = size[7] = static_cast<std::uint32_t>(at.width);
    size[6] = size[8] = static_cast<std::uint32_t>(at.height);
  }
  ChangeProperty(connection, window, XCB_ATOM_WM_NORMAL_HINTS, XCB_ATOM_WM_SIZE_HINTS, 32, size.size(), size.data());
  std::array<std::uint32_t, kWmHintsWords> wm{};
  // Only the input and initial state words are declared valid, so the icon and group words after
  // them can stay zero.
  wm[0] = kWmHintsInput | kWmHintsState;
  wm[1] = 1;  // the window takes the focus when the window manager gives it
  wm[2] = kNormalState;
  ChangeProperty(connection, window, XCB_ATOM_WM_HINTS, XCB_ATOM_WM_HINTS, 32, wm.size(), wm.data());
}

// Writing the property directly works only before the window is mapped; afterwards the window
// manager owns it and expects a client message to the root instead. With no state asked for, the
// list is written empty.
void SetState(const Connection& connection, xcb_window_t window, const NetState& state) {
  const Atoms& atoms = connection.atoms();
  std::vector<xcb_atom_t> set;
  if (state.fullscreen) set.push_back(atoms.net_wm_state_fullscreen);
  if (state.skip_taskbar) set.push_back(atoms.net_wm_state_skip_taskbar);
  if (state.skip_pager) set.push_back(atoms.net_wm_state_skip_pager);
  ChangeProperty(connection, window, atoms.net_wm_state, XCB_ATOM_ATOM, 32, set.size(), set.data());
}

void SetWindowManagerProperties(const Connection& connection, xcb_window_t window, const WindowPolicy& policy) {
  const Atoms& atoms = connection.atoms();
  SetNames(connection, window, policy.caption, kResourceName);
  SetHints(connection, window, policy);
  SetDeleteProtocol(connection, window);
  SetState(connection, window, policy.state);
  ChangeProperty(connection, window, atoms.net_wm_window_type, XCB_ATOM_ATOM, 32, 1, &atoms.net_wm_window_type_normal);
  // Only the decorations flag is set, so the zero in the functions word is ignored and does not
  // take functions away. A decorations word of zero asks for a window with no frame at all. The
  // property's type is the same atom as its name.
  const std::array<std::uint32_t, 5> motif{kMotifHintsDecorations, 0, static_cast<std::uint32_t>(policy.decorations), 0,
                                           0};
  ChangeProperty(connection, window, atoms.motif_wm_hints, atoms.motif_wm_hints, 32, motif.size(), motif.data());
}

// The bits per pixel of an image at the depth, as the server stores it.
const xcb_format_t* PixmapFormat(const xcb_setup_t& setup, std::uint8_t depth) {
  // Depth and storage size differ: depth 24 is commonly stored in 32 bits. The result points into
  // the connection's set-up data, so the caller must not free it, and it is null when the server
  // lists no such depth.
  for (xcb_format_iterator_t it = xcb_setup_pixmap_formats_iterator(&setup); it.rem > 0; xcb_format_next(&it)) {
    if (it.data->depth == depth) return it.data;
  }
  return nullptr;
}

// One pixel's value in the server's byte order, as many bytes as it takes.
void PutPixel(std::uint8_t* to, std::uint32_t pixel, unsigned bytes, bool msb_first) {
  for (unsigned i = 0; i < bytes; ++i) {
    // With 4 bytes, pixel 0x00112233 is written as 00 11 22 33 when the most significant byte
    // comes first (shifts 24, 16, 8, 0) and as 33 22 11 00 otherwise. With 3 bytes the top byte is
    // dropped.
    const unsigned shift = 8U * (msb_first ? bytes - 1 - i : i);
    to[i] = static_cast<std::uint8_t>(pixel >> shift);
  }
}

// The panel's face inside its border, as a server pixmap, sent in bands of
// rows that each fit in a request.
xcb_pixmap_t PanelPixmap(Connection& connection, xcb_window_t parent, const Panel& panel, PixelRect inner,
                         const VisualFormat& format) {
  xcb_connection_t* xcb = connection.xcb();
  const xcb_setup_t& setup = *xcb_get_setup(xcb);
  const xcb_format_t* layout = PixmapFormat(setup, format.depth);
  // If the depth is not listed, four bytes per pixel and four-byte row padding are assumed.
  const unsigned bytes = layout != nullptr ? layout->bits_per_pixel / 8U : 4U;
  const unsigned pad_bytes = layout != nullptr ? layout->scanline_pad / 8U : 4U;
  // Each row is rounded up to the server's padding unit: 5 pixels of 3 bytes are 15 bytes, and (15
  // + 3) / 4 * 4 gives 16. The server works out the same length from the width, so a different
  // stride would skew the image or have the request refused.
  const std::size_t stride = (static_cast<std::size_t>(inner.width) * bytes + pad_bytes - 1) / pad_bytes * pad_bytes;
  const bool msb_first = setup.image_byte_order == XCB_IMAGE_ORDER_MSB_FIRST;
  const std::vector<Colour> face = panel.Face();
  // The buffer starts zeroed, so the padding at the end of each row has a defined value.
  std::vector<std::uint8_t> data(stride * static_cast<std::size_t>(inner.height));
  for (int y = 0; y < inner.height; ++y) {
    for (int x = 0; x < inner.width; ++x) {
      // The face's rows are as long as the panel's whole place, border included, so the index uses
      // that width and not the inner one. Reading starts at the face's top left corner; what lies
      // beyond the inner size is not sent.
      const auto pixel = static_cast<std::uint32_t>(ToPixel(face[PixelIndex(x, y, panel.place.width)], format.pixels));
      PutPixel(&data[static_cast<std::size_t>(y) * stride + static_cast<std::size_t>(x) * bytes], pixel, bytes,
               msb_first);
    }
  }
  const xcb_pixmap_t pixmap = connection.NewId();
  // A background pixmap must have the window's depth, so both are created from the same format.
  xcb_create_pixmap(xcb, format.depth, pixmap, parent, Side(inner.width), Side(inner.height));
  const xcb_gcontext_t gc = connection.NewId();
  xcb_create_gc(xcb, gc, pixmap, 0, nullptr);
  constexpr std::size_t kPutImageHeaderBytes = 24;
  constexpr std::size_t kBigRequestBytes = 4;
  // The server's limit is counted in units of four bytes. A limit of 65535 units is 262140 bytes;
  // less the 28 bytes of header, a stride of 1600 leaves room for 163 rows, and a panel 400 rows
  // high goes out as 163, 163 and 74. The lower bound of 1 keeps the loop moving when a single row
  // is larger than the limit.
  const std::size_t request_bytes = static_cast<std::size_t>(xcb_get_maximum_request_length(xcb)) * 4;
  const std::size_t band = std::max<std::size_t>((request_bytes - kPutImageHeaderBytes - kBigRequestBytes) / stride, 1);
  for (std::size_t y = 0; y < static_cast<std::size_t>(inner.height); y += band) {
    const std::size_t rows = std::min(band, static_cast<std::size_t>(inner.height) - y);
    xcb_put_image(xcb, XCB_IMAGE_FORMAT_Z_PIXMAP, pixmap, gc, Side(inner.width), static_cast<std::uint16_t>(rows), 0,
                  static_cast<std::int16_t>(y), 0, format.depth, static_cast<std::uint32_t>(rows * stride),
                  data.data() + y * stride);
  }
  // The context served only the upload. The pixmap passes to the caller, who must free it.
  xcb_free_gc(xcb, gc);
  return pixmap;
}

// The server repaints a panel from its background pixmap by itself, and the
// panel's own window clips the parent's drawing, so drops never land on it.
// Buttons over it go nowhere: it selects none and passes none up.
void CreatePanel(Connection& connection, const Session& session, xcb_window_t parent, const Panel& panel,
                 const VisualFormat& format) {
  const PanelPolicy policy = PanelPolicyFor(*panel.settings, panel.place);
  const PixelRect& inner = policy.inner;
  // Leaving early also protects PanelPixmap, which divides by the stride: a width of zero would
  // make it zero.
  if (inner.width <= 0 || inner.height <= 0) return;  // nothing to show, and X has no empty windows
  const xcb_pixmap_t face = PanelPixmap(connection, parent, panel, inner, format);
  const xcb_window_t child = connection.NewId();
  // In the order of their bits: background pixmap, border, events, no propagation.
  const std::array<std::uint32_t, 4> values{
      face, static_cast<std::uint32_t>(ToPixel(session.Resolve(kWindowFrame), format.pixels)), 0, kButtonEvents};
  xcb_create_window(connection.xcb(), format.depth, child, parent, static_cast<std::int16_t>(inner.x),
                    static_cast<std::int16_t>(inner.y), Side(inner.width), Side(inner.height),
                    static_cast<std::uint16_t>(policy.border_width), XCB_WINDOW_CLASS_INPUT_OUTPUT, format.visual,
                    XCB_CW_BACK_PIXMAP | XCB_CW_BORDER_PIXEL | XCB_CW_EVENT_MASK | XCB_CW_DONT_PROPAGATE,
                    values.data());
  xcb_free_pixmap(connection.xcb(), face);  // the window keeps its background
  connection.errors().Watch(child);
  // The parent is still unmapped when CreateWindow gets here, so the panel appears only once Show
  // maps the parent, together with it.
  xcb_map_window(connection.xcb(), child);
}

}  // namespace

// The error text is written only when the result is empty, and it already carries the program's
// name, so the caller can print it as it stands.
std::optional<VisualFormat> DefaultTrueColour(const Connection& connection, std::string& error) {
  const xcb_screen_t& screen = connection.screen();
  std::optional<VisualFormat> format = connection.TrueColour(screen.root_visual, screen.root_depth);
  if (!format) error = std::string(connection.program()) + ": the display's default visual is not true colour";
  return format;
}

// The returned window is not yet visible; the caller attaches its painter and event handling
// first, then calls Show.
xcb_window_t CreateWindow(Connection& connection, const Session& session, const WindowPolicy& policy,
                          const VisualFormat& format) {
  const xcb_window_t window = CreateTopLevel(connection, policy, session.Resolve(policy.background), format);
  connection.errors().Watch(window);
  SetWindowManagerProperties(connection, window, policy);
  CreatePanels(connection, session, window, format);
  return window;
}

// Each panel is stacked above the ones created before it.
void CreatePanels(Connection& connection, const Session& session, xcb_window_t parent, const VisualFormat& format) {
  for (const Panel& panel : session.panels()) CreatePanel(connection, session, parent, panel, format);
}

// The caption is set twice, under the older WM_NAME and under the UTF-8 name that newer window
// managers prefer. Lengths are passed explicitly, so the caption needs no terminating zero.
void SetNames(const Connection& connection, xcb_window_t window, std::string_view caption, std::string_view instance) {
  ChangeProperty(connection, window, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8, caption.size(), caption.data());
  ChangeProperty(connection, window, connection.atoms().net_wm_name, connection.atoms().utf8_string, 8, caption.size(),
                 caption.data());
  // The instance and the class, each ended by a zero byte.
  std::string wm_class(instance);
  // The zeros have to be added by hand, because appending a string view brings no terminator. With
  // the instance "rosefall" the property is 8 + 1 + 8 + 1 = 18 bytes, and size() counts both
  // zeros.
  wm_class.push_back('\0');
  wm_class.append(kResourceClass);
  wm_class.push_back('\0');
  ChangeProperty(connection, window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 8, wm_class.size(), wm_class.data());
}

// With this protocol listed, closing the window sends the program a message it can act on. Without
// it, a window manager would usually cut the program's connection to the server.
void SetDeleteProtocol(const Connection& connection, xcb_window_t window) {
  ChangeProperty(connection, window, connection.atoms().wm_protocols, XCB_ATOM_ATOM, 32, 1,
                 &connection.atoms().wm_delete_window);
}

void Show(const Connection& connection, xcb_window_t window) { xcb_map_window(connection.xcb(), window); }

}  // namespace host::x11
