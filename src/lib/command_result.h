#pragma once
// The outcome of every command handler: a JSON value (null when the handler has none) or an
// error text that rejects the web application's call.
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

namespace voram {

class CommandResult {
 public:
  static CommandResult value(nlohmann::json v = nullptr) { return CommandResult(std::move(v), std::nullopt); }
  static CommandResult error(std::string text) { return CommandResult(nullptr, std::move(text)); }

  bool ok() const { return !error_.has_value(); }
  const nlohmann::json& json() const { return value_; }
  const std::string& error_text() const { return *error_; }
  // Compact JSON: the value, or the error text as a JSON string.
  std::string serialise() const { return ok() ? value_.dump() : nlohmann::json(*error_).dump(); }

 private:
  CommandResult(nlohmann::json v, std::optional<std::string> e) : value_(std::move(v)), error_(std::move(e)) {}
  nlohmann::json value_;
  std::optional<std::string> error_;
};

}  // namespace voram
