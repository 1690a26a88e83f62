#pragma once
// The outcome of every command handler: a JSON value (null when the handler has none) or an
// error text that rejects the web application's call. Values keep their members in insertion
// order: answer records have a fixed member order on the wire.
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

namespace voram {

class CommandResult {
 public:
  static CommandResult value(nlohmann::ordered_json v = nullptr) { return CommandResult(std::move(v), std::nullopt); }
  static CommandResult error(std::string text) { return CommandResult(nullptr, std::move(text)); }

  bool ok() const { return !error_.has_value(); }
  const nlohmann::ordered_json& json() const { return value_; }
  const std::string& error_text() const { return *error_; }
  // Compact JSON: the value, or the error text as a JSON string. Bytes that are not UTF-8 become
  // U+FFFD rather than failing the answer.
  std::string serialise() const { return wire(ok() ? value_ : nlohmann::ordered_json(*error_)); }

 private:
  static std::string wire(const nlohmann::ordered_json& v) {
    return v.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
  }
  CommandResult(nlohmann::ordered_json v, std::optional<std::string> e) : value_(std::move(v)), error_(std::move(e)) {}
  nlohmann::ordered_json value_;
  std::optional<std::string> error_;
};

}  // namespace voram
