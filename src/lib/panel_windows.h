#pragma once
// Pop-out panel windows ("panel-" + section + "__" + instanceId) and the opacity of the calling
// window. Every rejection is the window layer's own text.
#include <optional>
#include <string>

#include "lib/command_result.h"
#include "platform/webview/app_handle.h"
#include "platform/webview/window.h"

namespace voram {

// RGBA (16, 16, 20, 255): new panel windows, and windows made opaque.
inline constexpr platform::Rgba kDarkBackground{16, 16, 20, 255};

// Focuses the instance's window when it is open (its size and place stay); otherwise creates it,
// `width` by `height` (480 by 680 unless given), at (`x`, `y`) only when both are given.
CommandResult open_panel_window(const platform::AppHandle& app, const std::string& instance_id,
                                const std::string& section, std::optional<double> x, std::optional<double> y,
                                std::optional<double> width, std::optional<double> height);
// Destroys every window whose label ends with "__" + instanceId, without a close request.
CommandResult close_panel_window(const platform::AppHandle& app, const std::string& instance_id);
// Unminimises, then focuses, every window whose label ends with "__" + instanceId.
CommandResult focus_panel_window(const platform::AppHandle& app, const std::string& instance_id);
// Paints the window and its web view dark, or gives both their default (transparent) back.
CommandResult set_window_opaque(platform::Window& window, bool opaque);

}  // namespace voram
