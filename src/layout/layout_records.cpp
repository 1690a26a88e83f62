/*
 * Converts layout records to the JSON sent to the web application and reads mutations coming back.
 * Outgoing objects are ordered, so members appear as inserted. Incoming ones go through
 * read_layout_mutation, which finds the kind tag, hands the rest to the object-form or array-form
 * reader and then checks how deeply the value nests. The readers stop at the first problem, so the
 * order of their checks decides which error text the caller gets.
 */
#include "layout/layout_records.h"

#include <charconv>
#include <cstdio>
#include <string_view>

namespace voram::layout {

using nlohmann::json;

using ordered = nlohmann::ordered_json;

ordered to_json(const Versioned& versioned) {
  return ordered{{"revision", versioned.revision}, {"value", ordered(versioned.value)}};
}

ordered to_web_json(const IdentityLayout& layout) {
  // The web form spells the key "panelState", while the layout file uses "panel_state"; the two
  // are not interchangeable.
  return ordered{{"tree", to_json(layout.tree)}, {"panelState", to_json(layout.panel_state)}};
}

ordered to_json(const LayoutSetResult& result) {
  if (const auto* ok = std::get_if<LayoutSetResult::Ok>(&result.outcome)) {
    return ordered{{"status", "ok"}, {"revision", ok->revision}};
  }
  // A conflict carries the stored tree with its revision, so the reply already holds the base
  // revision a retry needs.
  return ordered{{"status", "conflict"}, {"tree", to_json(std::get<LayoutSetResult::Conflict>(result.outcome).tree)}};
}

ordered to_json(const LayoutChange& change) {
  ordered out{{"identity", change.identity}, {"domain", change.domain}};
  // For a tree change the key is left out, not set to null. It is added before the revision
  // because ordered_json keeps insertion order.
  if (change.instance_id) out["instanceId"] = *change.instance_id;
  out["revision"] = change.revision;
  return out;
}

namespace {

// A float as the reader prints it: the shortest digits that read back the same value, written
// out without an exponent, always with a decimal point ("100.0", "18446744073709552000.0").
std::string float_text(double value) {
  char buffer[64];
  auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific);
  if (ec != std::errc()) return std::to_string(value);
  const std::string_view text(buffer, end - buffer);  // "-1.2345e+19"
  const std::size_t e = text.find('e');
  const bool negative = text[0] == '-';
  std::string digits;
  for (char c : text.substr(negative ? 1 : 0, e - (negative ? 1 : 0))) {
    if (c != '.') digits += c;
  }
  const int exponent = std::stoi(std::string(text.substr(e + 1)));
  std::string out = negative ? "-" : "";
  const int point = exponent + 1;  // digits before the decimal point
  // 0.05 arrives as "5e-02": point is -1, so one zero goes between "0." and the digit. 100 arrives
  // as "1e+02": point is 3 with one digit, so two zeros and ".0" follow. 12.5 arrives as
  // "1.25e+01": point is 2 and splits "125".
  if (point <= 0) {
    out += "0." + std::string(-point, '0') + digits;
  } else if (point >= static_cast<int>(digits.size())) {
    out += digits + std::string(point - digits.size(), '0') + ".0";
  } else {
    out += digits.substr(0, point) + "." + digits.substr(point);
  }
  return out;
}

// A string quoted and escaped the way the reader prints it in error texts.
std::string quoted(const std::string& text) {
  std::string out = "\"";
  // Read as unsigned so that bytes from 0x80 up do not compare below 0x20; multi-byte UTF-8
  // characters pass through unchanged.
  for (unsigned char c : text) {
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      case '\0':
        out += "\\0";
        break;
      default:
        if (c < 0x20 || c == 0x7f) {
          char escape[12];
          std::snprintf(escape, sizeof escape, "\\u{%x}", c);
          out += escape;
        } else {
          out += static_cast<char>(c);
        }
    }
  }
  return out + "\"";
}

Error invalid_type(const json& found, const std::string& expected) {
  return Error{"invalid type: " + describe_json_value(found) + ", expected " + expected};
}

enum class Kind { Tree, PanelState };

Result<Kind> read_kind(const json& tag) {
  if (!tag.is_string()) return invalid_type(tag, "variant identifier");
  const auto& name = tag.get_ref<const std::string&>();
  if (name == "tree") return Kind::Tree;
  if (name == "panelState") return Kind::PanelState;
  return Error{"unknown variant `" + name + "`, expected `tree` or `panelState`"};
}

// Takes both of the library's integer storage types as long as the number is not negative. -1 is
// an "invalid value", while 1.0 is an "invalid type" although it is whole.
Result<std::uint64_t> read_u64(const json& value) {
  if (value.is_number_unsigned()) return value.get<std::uint64_t>();
  if (value.is_number_integer()) {
    auto signed_value = value.get<std::int64_t>();
    if (signed_value < 0) return Error{"invalid value: " + describe_json_value(value) + ", expected u64"};
    return static_cast<std::uint64_t>(signed_value);
  }
  return invalid_type(value, "u64");
}

Result<std::string> read_string(const json& value) {
  if (!value.is_string()) return invalid_type(value, "a string");
  return value.get<std::string>();
}

Error missing_field(const char* name) { return Error{std::string("missing field `") + name + "`"}; }

Result<LayoutMutation> read_object_form(const json& object, Kind kind) {
  // Fields are checked in the object's key order, then missing ones in declaration order.
  auto value = object.find("value");
  if (kind == Kind::Tree) {
    auto base = object.find("baseRevision");
    std::uint64_t base_revision = 0;
    // A bad revision is reported even when "value" is missing too:
    // {"kind":"tree","baseRevision":"x"} fails on the string. The initial 0 is never returned,
    // since a missing base is refused below.
    if (base != object.end()) {
      auto read = read_u64(*base);
      if (!read) return Error{read.error()};
      base_revision = read.value();
    }
    if (value == object.end()) return missing_field("value");
    if (base == object.end()) return missing_field("baseRevision");
    return LayoutMutation{LayoutMutation::Tree{*value, base_revision}};
  }
  auto instance = object.find("instanceId");
  std::string instance_id;
  if (instance != object.end()) {
    auto read = read_string(*instance);
    if (!read) return Error{read.error()};
    instance_id = std::move(read.value());
  }
  if (instance == object.end()) return missing_field("instanceId");
  if (value == object.end()) return missing_field("value");
  return LayoutMutation{LayoutMutation::PanelState{std::move(instance_id), *value}};
}

// The array must not be empty, which the caller ensures, or size() - 1 would wrap around. Element
// 0 is the tag, so the fields start at index 1.
Result<LayoutMutation> read_array_form(const json& array, Kind kind) {
  const std::size_t fields = array.size() - 1;
  const std::string variant = kind == Kind::Tree ? "Tree" : "PanelState";
  auto too_short = [&](std::size_t n) {
    return Error{"invalid length " + std::to_string(n) + ", expected struct variant LayoutMutation::" + variant +
                 " with 2 elements"};
  };
  if (fields < 1) return too_short(0);
  auto too_long = [&] {
    return Error{"invalid length " + std::to_string(fields) + ", expected 2 elements in sequence"};
  };
  if (kind == Kind::Tree) {
    if (fields < 2) return too_short(1);
    auto base = read_u64(array[2]);
    if (!base) return Error{base.error()};
    // Extra elements are reported only after the fields are read: ["tree", null, "x", 7] fails on
    // "x", while ["tree", null, 3, 7] gives invalid length 3.
    if (fields > 2) return too_long();
    return LayoutMutation{LayoutMutation::Tree{array[1], base.value()}};
  }
  auto instance = read_string(array[1]);
  if (!instance) return Error{instance.error()};
  if (fields < 2) return too_short(1);
  if (fields > 2) return too_long();
  return LayoutMutation{LayoutMutation::PanelState{std::move(instance.value()), array[2]}};
}

// Returns a reference into the mutation, which must outlive it. The lambda spells out its return
// type because a deduced one would be a temporary copy.
const json& mutation_value(const LayoutMutation& mutation) {
  return std::visit([](const auto& change) -> const json& { return change.value; }, mutation.change);
}

}  // namespace

std::string describe_json_value(const json& value) {
  switch (value.type()) {
    case json::value_t::boolean:
      return std::string("boolean `") + (value.get<bool>() ? "true" : "false") + "`";
    case json::value_t::number_unsigned:
      return "integer `" + std::to_string(value.get<std::uint64_t>()) + "`";
    case json::value_t::number_integer:
      return "integer `" + std::to_string(value.get<std::int64_t>()) + "`";
    case json::value_t::number_float:
      return "floating point `" + float_text(value.get<double>()) + "`";
    case json::value_t::string:
      return "string " + quoted(value.get_ref<const std::string&>());
    case json::value_t::array:
      return "sequence";
    case json::value_t::object:
      return "map";
    default:
      return "unit value";
  }
}

bool nesting_within(const json& value, int limit) {
  if (!value.is_structured()) return true;
  // An array or object uses up one level even when empty: [[1]] passes with limit 2 and fails with
  // limit 1. Checking before descending also bounds the recursion, however deep the input is.
  if (limit <= 0) return false;
  for (const auto& child : value) {
    if (!nesting_within(child, limit - 1)) return false;
  }
  return true;
}

Result<LayoutMutation> read_layout_mutation(const json& value) {
  Result<LayoutMutation> read = Error{};
  if (value.is_object()) {
    auto tag = value.find("kind");
    if (tag == value.end()) return missing_field("kind");
    auto kind = read_kind(*tag);
    if (!kind) return Error{kind.error()};
    read = read_object_form(value, kind.value());
  } else if (value.is_array()) {
    if (value.empty()) return missing_field("kind");
    auto kind = read_kind(value[0]);
    if (!kind) return Error{kind.error()};
    read = read_array_form(value, kind.value());
  } else {
    return invalid_type(value, "internally tagged enum LayoutMutation");
  }
  if (!read) return read;
  // The limits are 125 for a tree and 124 for a panel's value. With the file object and its half
  // around it, a tree at its limit reaches 127 levels, the deepest the file reader opens.
  const int limit =
      std::holds_alternative<LayoutMutation::Tree>(read.value().change) ? kMaxTreeValueNesting : kMaxPanelValueNesting;
  if (!nesting_within(mutation_value(read.value()), limit)) return Error{"recursion limit exceeded"};
  return read;
}

}  // namespace voram::layout
