/*
 * Opens, closes, focuses and recolours windows on behalf of the web application. The window label
 * is the only record of which panel a window shows: opening builds it from section and instance,
 * and closing and focusing find their windows again by its ending. A change to the label's form
 * must therefore be made in both places.
 */
#include "lib/panel_windows.h"

#include <cmath>
#include <functional>
#include <optional>
#include <string>

namespace voram {

namespace {

// Success becomes a null answer; failure keeps the window layer's text.
CommandResult answer(const Status& status) {
  return status ? CommandResult::value() : CommandResult::error(status.error());
}

// Runs `op` on every window of the instance; the first failure ends the walk.
CommandResult for_instance(const platform::AppHandle& app, const std::string& instance_id,
                           const std::function<Status(platform::Window&)>& op) {
  std::string suffix = "__" + instance_id;
  for (const auto& window : app.windows()) {
    if (!window->label().ends_with(suffix)) continue;
    // Nothing is rolled back: windows before the failing one keep the change, and those after it
    // are left alone.
    if (auto done = op(*window); !done) return answer(done);
  }
  // Also reached when no label matched, so closing an instance that has no window succeeds.
  return CommandResult::value();
}

// Window sizes and places become the window system's integers: a value outside its range (or not
// finite) is refused rather than cast.
constexpr double kMaxSize = 32767, kMinPlace = -32768, kMaxPlace = 32767;

std::optional<std::string> out_of_range(const char* name, std::optional<double> value, double low, double high) {
  // An absent value passes, since the caller has a default for it. Both bounds are included: a
  // width of 1 or 32767 passes, 0.5 or NaN is refused.
  if (!value || (std::isfinite(*value) && *value >= low && *value <= high)) return std::nullopt;
  // The bounds are cast to int because to_string on a double would print 32767.000000.
  return "`" + std::string(name) + "` must be a number from " + std::to_string(static_cast<int>(low)) + " to " +
         std::to_string(static_cast<int>(high));
}

}  // namespace

CommandResult open_panel_window(const platform::AppHandle& app, const std::string& instance_id,
                                const std::string& section, std::optional<double> x, std::optional<double> y,
                                std::optional<double> width, std::optional<double> height) {
  if (instance_id.empty()) return CommandResult::error("`instanceId` must not be empty");
  // Checked before the lookup, so a bad size is refused even when the window is already open and
  // the size would go unused. With several bad values, the first in this list is reported.
  for (auto refusal : {out_of_range("width", width, 1, kMaxSize), out_of_range("height", height, 1, kMaxSize),
                       out_of_range("x", x, kMinPlace, kMaxPlace), out_of_range("y", y, kMinPlace, kMaxPlace)}) {
    if (refusal) return CommandResult::error(*refusal);
  }
  // Section "chat" with instance "7" gives "panel-chat__7". The same instance under another
  // section gets a window of its own, and for_instance finds both.
  std::string label = "panel-" + section + "__" + instance_id;
  if (auto open = app.window(label)) return answer(open->set_focus());

  platform::WindowOptions options;
  options.label = label;
  options.url = "index.html";
  options.title = "Voram";
  options.width = width.value_or(480);
  options.height = height.value_or(680);
  options.min_width = 360;
  options.min_height = 420;
  options.transparent = true;
  options.shadow = false;
  options.background_color = kDarkBackground;
  if (x && y) {
    options.x = x;
    options.y = y;
  }
  auto made = app.create_window(options);
  return made ? CommandResult::value() : CommandResult::error(made.error());
}

CommandResult close_panel_window(const platform::AppHandle& app, const std::string& instance_id) {
  return for_instance(app, instance_id, [](platform::Window& window) { return window.destroy(); });
}

CommandResult focus_panel_window(const platform::AppHandle& app, const std::string& instance_id) {
  return for_instance(app, instance_id, [](platform::Window& window) {
    if (auto shown = window.unminimize(); !shown) return shown;
    return window.set_focus();
  });
}

CommandResult set_window_opaque(platform::Window& window, bool opaque) {
  // Left empty, it asks both layers for their default background.
  std::optional<platform::Rgba> color;
  if (opaque) color = kDarkBackground;
  if (auto painted = window.set_background_color(color); !painted) return answer(painted);
  return answer(window.set_webview_background_color(color));
}

}  // namespace voram
