#pragma once
// The wire between the page script (page-scripts/ipc.js) and the application.
//
// Page to native: one text per call, the window's IPC key followed by the JSON text
// {"cmd": name, "args": value} or, for a raw bytes body, {"cmd": name, "bytes": base64}. Native to page: the reply text
// is "R" + compact JSON of the value (resolve) or "E" + the error text as a JSON string (reject). Events reach the page
// as
// {"event": name, "payload": value} through window.__VORAM_IPC__.dispatch.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/result.h"

namespace voram::platform {

struct IpcCall {
  std::string command;
  nlohmann::json args;  // null when the body is bytes
  std::optional<std::vector<std::uint8_t>> bytes;
};

// The largest message a page may send. Every call of ours is far smaller; a larger one would hold
// the main thread (every window) while it is parsed, and its memory afterwards.
inline constexpr std::size_t kMaxIpcMessageBytes = 8 << 20;

// Refuses a message above kMaxIpcMessageBytes before reading any of it.
Result<IpcCall> parse_ipc_message(std::string_view text);

// Compact JSON for the page. A text that is not UTF-8 (a file path, a system message) gets U+FFFD
// in place of its bad bytes instead of failing the whole answer.
template <class Json>
std::string to_wire_json(const Json& value) {
  return value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

std::string ipc_resolve_reply(std::string_view compact_json);
std::string ipc_reject_reply(std::string_view error_text);

// The event message that the page script dispatches to its listeners.
std::string ipc_event_message(const std::string& event, const nlohmann::ordered_json& payload);

// A window's IPC key: a secret made when the window is created and handed only to the IPC script
// of its top-level page. Frames inside that page reach the same message handler (WebKit tells the
// handler nothing of the calling frame) but never hold the key, so their messages are refused.
// It is never logged nor shown.
inline constexpr std::size_t kIpcKeyLength = 64;  // lower-case hex of 32 random bytes
Result<std::string> new_ipc_key();

// The call text after the key when the message starts with `key`, compared in constant time;
// nothing otherwise.
std::optional<std::string_view> ipc_message_body(std::string_view message, std::string_view key);

// The per-window script that tells a page which window it is in and leaves the window's IPC key for
// the IPC script, which takes it away before any script of the page runs.
std::string window_metadata_script(std::string_view label, std::string_view ipc_key);

// The app protocol's origin: "app://localhost".
inline constexpr std::string_view kAppScheme = "app";
inline constexpr std::string_view kAppOrigin = "app://localhost";

// True for an address of the app protocol's origin; only such pages may use IPC.
bool is_app_url(std::string_view url);

// True for the addresses that the URL opener hands to the desktop: http, https, mailto, tel.
bool is_openable_url(std::string_view url);

}  // namespace voram::platform
