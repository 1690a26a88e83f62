#pragma once
// Everything the platform layer needs to know about the application, fixed at build time: its
// identity, the window it declares, the content-security policy, the deep-link schemes, the
// package information, the access table, the default window icon and the embedded files.
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "platform/webview/access.h"
#include "platform/webview/embedded_assets.h"

namespace voram::platform {

// A window record. Members start at the framework's defaults; the configuration document sets
// what differs. Sizes and positions are logical pixels.
struct WindowConfig {
  std::string_view label = "main";
  std::string_view url = "index.html";
  std::string_view title = "Voram";  // the framework's placeholder would be its own name
  double width = 800;
  double height = 600;
  std::optional<double> min_width, min_height, max_width, max_height, x, y;
  bool center = false;
  bool transparent = false;
  bool visible = true;
  bool decorations = true;
  bool shadow = true;
  bool resizable = true;
  bool maximizable = true;
  bool minimizable = true;
  bool closable = true;
  bool focus = true;
  bool focusable = true;
  bool fullscreen = false;
  bool maximized = false;
  bool always_on_top = false;
  bool always_on_bottom = false;
  bool visible_on_all_workspaces = false;
  bool content_protected = false;
  bool skip_taskbar = false;
  bool drag_drop_enabled = true;
  bool zoom_hotkeys_enabled = false;
  bool incognito = false;
  bool use_https_scheme = false;
  bool browser_extensions_enabled = false;
  bool accept_first_mouse = false;
  bool javascript_disabled = false;
  bool hidden_title = false;                     // macOS only
  std::string_view title_bar_style = "visible";  // macOS only
  std::optional<std::string_view> background_color, theme, user_agent, proxy_url, parent, data_directory;
  std::optional<bool> devtools, background_throttling;
};

struct SemanticVersion {
  std::uint64_t major = 0, minor = 0, patch = 0;
  std::string_view pre_release;  // empty when none
};

struct PackageInfo {
  std::string_view name;  // the product name
  std::string_view version;
  SemanticVersion semver;
  std::string_view authors;
  std::string_view description;
  std::string_view package_name;
};

inline constexpr std::size_t kWindowIconSide = 32;
using WindowIcon = std::array<std::uint8_t, kWindowIconSide * kWindowIconSide * 4>;  // 8-bit RGBA

struct AppContext {
  std::string_view product_name;
  std::string_view version;
  std::string_view identifier;  // also the application-data folder and the credential-store service
  WindowConfig main_window;
  std::string_view content_security_policy;
  std::string_view dev_url;   // the web development server, loaded instead of the embedded files in a dev run
  std::string_view dist_dir;  // relative to the configuration document; build time only
  std::span<const std::string_view> bundle_icons;  // packaging only
  std::span<const std::string_view> deep_link_schemes;
  PackageInfo package;
  AccessTable access;
  const WindowIcon* default_window_icon;
  EmbeddedAssets assets;
};

}  // namespace voram::platform
