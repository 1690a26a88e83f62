#pragma once
// One window with its web view, addressed by label. Every operation runs on the main thread
// (command handlers and setup run there); other threads go through AppHandle::emit.
#include <cstdint>
#include <optional>
#include <string>

#include "platform/result.h"

namespace voram::platform {

struct Rgba {
  std::uint8_t r = 0, g = 0, b = 0, a = 255;
};

// Web pages speak logical (CSS) pixels or physical (device) pixels; the window layer converts
// with the window's scale factor.
enum class PixelUnit { logical, physical };

struct Position {
  PixelUnit unit = PixelUnit::logical;
  double x = 0, y = 0;
};

struct Size {
  PixelUnit unit = PixelUnit::logical;
  double width = 0, height = 0;
};

struct PhysicalPosition {
  std::int64_t x = 0, y = 0;
};

struct PhysicalSize {
  std::int64_t width = 0, height = 0;
};

struct Monitor {
  std::optional<std::string> name;
  PhysicalPosition position;  // of the monitor's whole area, not its work area
  PhysicalSize size;
  double scale_factor = 1;
};

// How a window is created: from the configured record (see window_options) or at run time.
struct WindowOptions {
  std::string label;
  std::string url = "index.html";  // a page of the app protocol
  std::string title;
  double width = 800, height = 600;  // logical pixels
  std::optional<double> min_width, min_height;
  std::optional<double> x, y;  // logical pixels; used only when both are given
  bool center = false;
  bool transparent = false;
  bool visible = true;
  bool decorations = true;
  bool shadow = true;
  bool resizable = true;
  bool focus = true;
  std::optional<Rgba> background_color;  // of the window and its web view
};

struct WindowConfig;
// The options of a window declared in the configuration.
WindowOptions window_options(const WindowConfig& config);

class Window {
 public:
  virtual ~Window() = default;

  virtual const std::string& label() const = 0;

  virtual Status set_decorations(bool decorated) = 0;
  // The shadow of an undecorated window; a decorated window's shadow is the window manager's.
  virtual Status set_shadow(bool shadow) = 0;
  virtual Status set_position(Position position) = 0;
  virtual Status set_size(Size size) = 0;
  virtual Status center() = 0;
  virtual Status show() = 0;
  // Asks the window to close; its page may take over the request (see App::request_close).
  virtual Status close() = 0;
  // Destroys the window at once, without a close request.
  virtual Status destroy() = 0;
  virtual Status start_dragging() = 0;
  virtual Status set_focus() = 0;
  virtual Status unminimize() = 0;
  // No colour gives the default back (the window's transparency, if it was created transparent).
  virtual Status set_background_color(std::optional<Rgba> color) = 0;
  virtual Status set_webview_background_color(std::optional<Rgba> color) = 0;

  virtual Result<std::optional<Monitor>> current_monitor() = 0;
  virtual Result<PhysicalPosition> inner_position() = 0;
  virtual Result<PhysicalPosition> outer_position() = 0;
  virtual Result<PhysicalSize> inner_size() = 0;
  virtual Result<PhysicalSize> outer_size() = 0;
  virtual Result<double> scale_factor() = 0;
  virtual Result<bool> is_visible() = 0;
  virtual Result<bool> is_focused() = 0;
  virtual Result<bool> is_fullscreen() = 0;
  virtual Result<bool> is_decorated() = 0;

  // Hands one event message (JSON text) to the page's event dispatcher.
  virtual void deliver_event(const std::string& message) = 0;
};

}  // namespace voram::platform
