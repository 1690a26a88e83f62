/*
 * Turns page messages into calls and native results into reply text, and decides which addresses
 * belong to the app or may be opened outside it. ipc_message_body strips the key from an incoming
 * text; parse_ipc_message takes the JSON after it and checks size, then nesting, then shape,
 * reporting bad input as an error result. new_ipc_key makes the key, and window_metadata_script
 * carries it to the page.
 */
#include "platform/webview/ipc.h"

#include <glib.h>
#include <openssl/crypto.h>
#include <openssl/rand.h>

#include <array>
#include <memory>

#include "platform/hex.h"

namespace voram::platform {

namespace {

struct UriDeleter {
  void operator()(GUri* uri) const { g_uri_unref(uri); }
};
using UriPtr = std::unique_ptr<GUri, UriDeleter>;

UriPtr parse_uri(std::string_view url) {
  std::string text(url);
  return UriPtr(g_uri_parse(text.c_str(), G_URI_FLAGS_NONE, nullptr));
}

// Values are written out again recursively (an event's payload, a record in an answer): a message
// nested deeper than any call of ours needs would overflow the main thread's stack doing so.
constexpr int kMaxIpcDepth = 512;

// Counts open brackets without recursion and skips those inside strings: with limit 2, [[[ is
// refused at the third bracket, while {"a":"[[["} only reaches depth 1. Matching closers to
// openers is left to the JSON parser.
bool nested_deeper_than(std::string_view text, int limit) {
  int depth = 0;
  bool in_string = false, escaped = false;
  for (char c : text) {
    if (in_string) {
      if (escaped) {
        escaped = false;
      } else if (c == '\\') {
        escaped = true;
      } else if (c == '"') {
        in_string = false;
      }
    } else if (c == '"') {
      in_string = true;
    } else if (c == '[' || c == '{') {
      if (++depth > limit) return true;
    } else if (c == ']' || c == '}') {
      --depth;
    }
  }
  return false;
}

}  // namespace

Result<IpcCall> parse_ipc_message(std::string_view text) {
  if (text.size() > kMaxIpcMessageBytes) {
    return Error{"IPC message too large: " + std::to_string(text.size()) + " bytes, at most " +
                 std::to_string(kMaxIpcMessageBytes)};
  }
  if (nested_deeper_than(text, kMaxIpcDepth)) return Error{"malformed IPC message: nested too deeply"};
  // The false argument turns exceptions off, so bad JSON comes back as a discarded value.
  auto message = nlohmann::json::parse(text, nullptr, false);
  if (message.is_discarded() || !message.is_object()) return Error{"malformed IPC message"};
  auto cmd = message.find("cmd");
  if (cmd == message.end() || !cmd->is_string()) return Error{"malformed IPC message: no command name"};
  IpcCall call{cmd->get<std::string>(), nlohmann::json::object(), std::nullopt};
  // bytes wins when both members are present, and args then becomes null; with neither, args stays
  // an empty object.
  if (auto bytes = message.find("bytes"); bytes != message.end()) {
    if (!bytes->is_string()) return Error{"malformed IPC message: bytes must be base64 text"};
    gsize length = 0;
    guchar* data = g_base64_decode(bytes->get_ref<const std::string&>().c_str(), &length);
    // The text AQI= becomes the two bytes 1 and 2, copied because the GLib buffer is freed next.
    call.bytes.emplace(data, data + length);
    g_free(data);
    call.args = nullptr;
  } else if (auto args = message.find("args"); args != message.end()) {
    call.args = *args;
  }
  return call;
}

std::string ipc_resolve_reply(std::string_view compact_json) { return "R" + std::string(compact_json); }

std::string ipc_reject_reply(std::string_view error_text) { return "E" + to_wire_json(nlohmann::json(error_text)); }

std::string ipc_event_message(const std::string& event, const nlohmann::ordered_json& payload) {
  return to_wire_json(nlohmann::ordered_json{{"event", event}, {"payload", payload}});
}

Result<std::string> new_ipc_key() {
  std::array<unsigned char, kIpcKeyLength / 2> bytes{};
  if (RAND_bytes(bytes.data(), static_cast<int>(bytes.size())) != 1) return Error{"no random bytes for the IPC key"};
  std::string key = lower_hex(bytes);
  // A plain memset of a buffer about to go out of scope could be optimised away.
  OPENSSL_cleanse(bytes.data(), bytes.size());
  return key;
}

std::optional<std::string_view> ipc_message_body(std::string_view message, std::string_view key) {
  // The length is no secret; the bytes are compared in full whatever they hold.
  if (key.size() != kIpcKeyLength || message.size() < key.size()) return std::nullopt;
  if (CRYPTO_memcmp(message.data(), key.data(), key.size()) != 0) return std::nullopt;
  // The view points into message and is valid only as long as that text; a message holding just
  // the key gives an empty body, not nullopt.
  return message.substr(key.size());
}

// configurable:true lets the key property be deleted later; the window property lacks it and so
// cannot be removed or redefined.
std::string window_metadata_script(std::string_view label, std::string_view ipc_key) {
  // JSON text is a valid script literal; no page text reaches it except the label itself.
  return "Object.defineProperty(window,\"__VORAM_WINDOW__\",{value:Object.freeze({label:" +
         to_wire_json(nlohmann::json(label)) +
         "})});Object.defineProperty(window,\"__VORAM_IPC_KEY__\",{value:" + to_wire_json(nlohmann::json(ipc_key)) +
         ",configurable:true});";
}

bool is_app_url(std::string_view url) {
  auto uri = parse_uri(url);
  if (!uri) return false;
  const char* scheme = g_uri_get_scheme(uri.get());
  const char* host = g_uri_get_host(uri.get());
  // Port -1 means none was given, so an address that names a port is refused even with the right
  // host, as is one with user info.
  return scheme && host && kAppScheme == scheme && std::string_view(host) == "localhost" &&
         g_uri_get_port(uri.get()) == -1 && g_uri_get_userinfo(uri.get()) == nullptr;
}

bool is_openable_url(std::string_view url) {
  auto uri = parse_uri(url);
  if (!uri) return false;
  // g_uri_parse accepts only absolute URIs, so a parsed one has a scheme to read.
  std::string_view scheme = g_uri_get_scheme(uri.get());
  return scheme == "http" || scheme == "https" || scheme == "mailto" || scheme == "tel";
}

}  // namespace voram::platform
