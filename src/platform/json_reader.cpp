/*
 * Builds type-error texts for JSON values: invalid_type wraps the description that
 * describe_json_value picks by the value's stored type.
 */
#include "platform/json_reader.h"

namespace voram::platform {

std::string describe_json_value(const nlohmann::json& value) {
  using T = nlohmann::json::value_t;
  switch (value.type()) {
    case T::null:
      return "null";
    case T::boolean:
      return value.get<bool>() ? "boolean `true`" : "boolean `false`";
    case T::number_integer:
    case T::number_unsigned:
      return "integer `" + value.dump() + "`";
    case T::number_float:
      return "floating point `" + value.dump() + "`";
    case T::string:
      // dump() already adds the quotes and escapes, so no backticks are put around it.
      return "string " + value.dump();
    case T::array:
      return "sequence";
    case T::object:
      return "map";
    case T::binary:
      return "byte array";
    // The mark of a failed parse without exceptions; it falls to the text after the switch.
    case T::discarded:
      break;
  }
  return "unknown value";
}

std::string invalid_type(const nlohmann::json& found, std::string_view expected) {
  return "invalid type: " + describe_json_value(found) + ", expected " + std::string(expected);
}

}  // namespace voram::platform
