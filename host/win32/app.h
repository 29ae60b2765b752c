// The Windows backend's one object: the program's window, its hidden owner, its
// picture panels, the window object that receives the events, and the loop that
// delivers them.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "host/common/dispatch.h"
#include "host/common/image.h"
#include "host/common/raster.h"
#include "host/common/surface_model.h"
#include "host/common/timer.h"
#include "host/description.h"
#include "host/random.h"
#include "host/win32/activation.h"
#include "host/win32/pacer.h"
#include "host/win32/windows.h"

namespace host::win32 {

class App;

// The window services the routines call, over the real window.
class FormWindow final : public Window {
 public:
  explicit FormWindow(App& app) : app_(app) {}

 protected:
  Status ReadWidth(Single& out) override;
  Status ReadHeight(Single& out) override;
  Status ReadBackColor(Colour& out) override;
  Status DrawCircle(std::int32_t flags, Single x, Single y, Single radius, Colour colour, Single start, Single end,
                    Single aspect) override;

 private:
  App& app_;
};

// A child window showing one picture 1:1 on its BackColor.
struct Panel {
  const PanelSettings* settings = nullptr;
  PixelRect place;
  Image picture;
  std::vector<std::uint32_t> bits;  // the picture as a top-down 32-bit DIB
  HWND hwnd = nullptr;
};

class App {
 public:
  explicit App(const Project& project);
  App(const App&) = delete;
  App& operator=(const App&) = delete;
  ~App();

  // Runs the program to its end and returns the exit status.
  int Run();

  LRESULT FormMessage(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);
  static LRESULT PanelMessage(Panel& panel, HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);
  static void PaintPanel(const Panel& panel, HWND hwnd, HDC dc);

  // For FormWindow.
  [[nodiscard]] HWND form() const { return form_; }
  [[nodiscard]] double twips_per_pixel() const { return twips_per_pixel_; }
  [[nodiscard]] const WindowDescription& description() const { return *project_.window; }
  [[nodiscard]] Clip DrawingClip() const;
  // Where a routine's pixels go until it ends; only the net change is painted.
  [[nodiscard]] SurfaceModel* surface() { return surface_ ? &*surface_ : nullptr; }

 private:
  bool RegisterClasses();
  bool CreateForm();
  bool CreatePanels();
  void Show();
  void Loop();
  void PlaceOnPrimaryMonitor();

  void Deliver(Event event);
  void Stop(int exit_status);
  void Fail(const std::string& line);

  bool OnButtonDown(HWND hwnd);
  bool OnButtonUp(LPARAM lparam);
  void OnActivate(WPARAM wparam, LPARAM lparam);
  void OnPaint(HWND hwnd);
  void OnSize(LPARAM lparam);
  void OnDpiChanged(UINT dpi);
  void PaintChanges();

  const Project& project_;
  HINSTANCE instance_ = nullptr;
  HBRUSH back_brush_ = nullptr;
  HWND owner_ = nullptr;
  HWND form_ = nullptr;
  double twips_per_pixel_ = 15.0;
  std::vector<Panel> panels_;
  std::vector<PixelRect> cutouts_;

  FormWindow window_{*this};
  ClockRandom random_;
  Services services_{window_, random_};
  std::unique_ptr<Form> object_;
  std::optional<TickSchedule> schedule_;
  Pacer pacer_;
  ActivationGate activation_;
  std::optional<SurfaceModel> surface_;

  bool button_down_ = false;
  bool running_ = false;
  bool delivering_ = false;
  int exit_status_ = 0;
};

// Resolves a colour of the description (system colours by their index) to a COLORREF.
COLORREF ToColorRef(Colour colour);

// Paints each colour's pixels with one region fill.
void PaintChanges(HDC dc, std::span<const ColourChange> changes);

// The picture as the rows of a top-down 32-bit DIB (blue in the low byte).
std::vector<std::uint32_t> ToDibBits(const Image& picture);

// Text for the user from UTF-8.
std::wstring Widen(const std::string& text);

}  // namespace host::win32
