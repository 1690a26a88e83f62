#include "signin/persisted_session.h"

#include <set>

namespace voram::signin {
namespace {

// nlohmann's messages begin with an "[json.exception...] " tag; the cause reads better without it.
std::string json_message(const nlohmann::json::exception& e) {
  std::string_view text = e.what();
  if (auto end = text.find("] "); !text.empty() && text.front() == '[' && end != std::string_view::npos)
    text.remove_prefix(end + 2);
  return std::string(text);
}

Error invalid_type(const nlohmann::json& found, const char* expected) {
  return Error{std::string("invalid type: ") + found.type_name() + ", expected " + expected};
}

Result<std::optional<std::string>> read_device_id(const nlohmann::json& value) {
  if (value.is_null()) return std::optional<std::string>();
  if (value.is_string()) return std::optional(value.get<std::string>());
  return invalid_type(value, "a string or null for `device_id`");
}

Result<PersistedSession> from_object(const nlohmann::json& object) {
  auto token = object.find("refresh_token");
  if (token == object.end()) return Error{"missing field `refresh_token`"};
  if (!token->is_string()) return invalid_type(*token, "a string for `refresh_token`");
  std::optional<std::string> device_id;
  if (auto device = object.find("device_id"); device != object.end()) {
    auto read = read_device_id(*device);
    if (!read) return Error{read.error()};
    device_id = std::move(read.value());
  }
  return PersistedSession{token->get<std::string>(), std::move(device_id)};
}

Result<PersistedSession> from_array(const nlohmann::json& array) {
  if (array.size() != 2)
    return Error{"invalid length " + std::to_string(array.size()) + ", expected an array of 2 elements"};
  if (!array[0].is_string()) return invalid_type(array[0], "a string for `refresh_token`");
  auto device_id = read_device_id(array[1]);
  if (!device_id) return Error{device_id.error()};
  return PersistedSession{array[0].get<std::string>(), std::move(device_id.value())};
}

}  // namespace

nlohmann::ordered_json to_json(const PersistedSession& session) {
  nlohmann::ordered_json out = nlohmann::ordered_json::object();
  out["refresh_token"] = session.refresh_token;
  out["device_id"] = session.device_id ? nlohmann::ordered_json(*session.device_id) : nullptr;
  return out;
}

Result<std::string> stored_text(const PersistedSession& session) {
  try {
    return to_json(session).dump();
  } catch (const nlohmann::json::exception& e) {
    return Error{json_message(e)};
  }
}

Result<PersistedSession> read_persisted_session(std::string_view text) {
  // The JSON lexer takes a NUL byte for the end of the input and would ignore what follows it; no
  // valid stored text holds one (JSON escapes it inside strings).
  if (text.find('\0') != std::string_view::npos) return Error{"the stored text holds a NUL byte"};
  // The JSON reader would skip a leading byte-order mark; only white space may come before the value.
  if (text.starts_with("\xef\xbb\xbf")) return Error{"a byte-order mark is not allowed before the value"};
  // The JSON reader keeps the last of two equal member names; the stored text must not be
  // ambiguous, so the top-level names are watched as they are read.
  std::set<std::string> seen;
  std::optional<std::string> repeated;
  nlohmann::json value;
  try {
    value = nlohmann::json::parse(text, [&](int depth, nlohmann::json::parse_event_t event, nlohmann::json& parsed) {
      if (event == nlohmann::json::parse_event_t::key && depth == 1 && !repeated &&
          !seen.insert(parsed.get<std::string>()).second)
        repeated = parsed.get<std::string>();
      return true;
    });
  } catch (const nlohmann::json::exception& e) {
    return Error{json_message(e)};
  }
  if (repeated) return Error{"duplicate field `" + *repeated + "`"};
  if (value.is_object()) return from_object(value);
  if (value.is_array()) return from_array(value);
  return invalid_type(value, "a session object or a two-element array");
}

}  // namespace voram::signin
