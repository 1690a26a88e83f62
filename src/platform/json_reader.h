#pragma once
// The type-error text of our strict JSON readers: "invalid type: " + what was found + ", expected "
// + what the reader wanted, e.g. "invalid type: integer `5`, expected a string".
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace voram::platform {

// What a JSON value is, as the type-error text names it: "null", "boolean `true`", "integer `5`",
// "floating point `1.5`", "string \"10\"", "sequence", "map".
std::string describe_json_value(const nlohmann::json& value);

std::string invalid_type(const nlohmann::json& found, std::string_view expected);

}  // namespace voram::platform
