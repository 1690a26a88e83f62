/*
 * Checks and converts the arguments of one command call, and words the errors that the page gets
 * back when an argument does not fit. The readers of JSON values first go through lookup, which
 * tells apart a failed call, an absent key and a found value. Each reader then decides whether
 * absence is an error, and checks the JSON type before it converts, so that a wrong type ends as
 * an error text.
 */
#include "platform/webview/command_args.h"

namespace voram::platform {

namespace args_detail {

std::string prefix(const ArgSource& source, std::string_view key) {
  return "invalid args `" + std::string(key) + "` for command `" + std::string(source.command) + "`: ";
}

std::string missing_key(const ArgSource& source, std::string_view key) {
  return prefix(source, key) + "command " + std::string(source.command) + " missing required key " + std::string(key);
}

std::string bytes_payload(const ArgSource& source, std::string_view key) {
  return prefix(source, key) + "command " + std::string(source.command) + " expected a value for key " +
         std::string(key) + " but the IPC call used a bytes payload";
}

std::string state_not_managed(const ArgSource& source, std::string_view key) {
  return "state not managed for field `" + std::string(key) + "` on command `" + std::string(source.command) +
         "`. Register the state with manage() before the application is built.";
}

// The pointer found leads into source.args and is valid only as long as that JSON lives; the
// readers copy the value out.
Result<const nlohmann::json*> lookup(const ArgSource& source, std::string_view key) {
  // Tested first: args is null for a bytes body, and the call would otherwise be reported as a
  // missing key.
  if (source.bytes_payload) return Error{bytes_payload(source, key)};
  // Null or an array holds no keys: a required argument then reports a missing key, an optional
  // one is empty.
  if (!source.args.is_object()) return static_cast<const nlohmann::json*>(nullptr);
  auto it = source.args.find(key);
  return it == source.args.end() ? nullptr : &*it;
}

}  // namespace args_detail

using args_detail::lookup;
using args_detail::missing_key;
using args_detail::prefix;

Result<std::string> TextArg::read(const ArgSource& source) const {
  auto found = lookup(source, key);
  if (!found) return Error{found.error()};
  const nlohmann::json* value = found.value();
  if (!value) return Error{missing_key(source, key)};
  if (!value->is_string()) return Error{prefix(source, key) + invalid_type(*value, "a string")};
  return value->get<std::string>();
}

// An absent key and an explicit null both give an empty optional, but a value of another type,
// such as 5, is still an error.
Result<std::optional<std::string>> OptionalTextArg::read(const ArgSource& source) const {
  auto found = lookup(source, key);
  if (!found) return Error{found.error()};
  const nlohmann::json* value = found.value();
  if (!value || value->is_null()) return std::optional<std::string>();
  if (!value->is_string()) return Error{prefix(source, key) + invalid_type(*value, "a string")};
  return std::optional(value->get<std::string>());
}

Result<bool> BooleanArg::read(const ArgSource& source) const {
  auto found = lookup(source, key);
  if (!found) return Error{found.error()};
  const nlohmann::json* value = found.value();
  if (!value) return Error{missing_key(source, key)};
  // Nothing is converted: 0, 1 and "true" are refused.
  if (!value->is_boolean()) return Error{prefix(source, key) + invalid_type(*value, "a boolean")};
  return value->get<bool>();
}

Result<std::optional<double>> OptionalNumberArg::read(const ArgSource& source) const {
  auto found = lookup(source, key);
  if (!found) return Error{found.error()};
  const nlohmann::json* value = found.value();
  if (!value || value->is_null()) return std::optional<double>();
  // Integers pass as well as fractions: 3 is read as 3.0.
  if (!value->is_number()) return Error{prefix(source, key) + invalid_type(*value, "f64")};
  return std::optional(value->get<double>());
}

Result<Window*> CallingWindowArg::read(const ArgSource& source) const {
  // CallingWindowArg::pass dereferences the pointer, so null has to end the call here.
  if (!source.window)
    return Error{"invalid args `window` for command `" + std::string(source.command) +
                 "`: the calling web view is not the content of a window"};
  return source.window;
}

}  // namespace voram::platform
