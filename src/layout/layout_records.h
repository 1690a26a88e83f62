#pragma once
// The records of one identity's workspace layout and their JSON forms towards the web
// application. The tree and the panel states are opaque JSON: nothing here looks inside them.
#include <cstdint>
#include <optional>
#include <string>
#include <variant>

#include <nlohmann/json.hpp>

#include "platform/result.h"

namespace voram::layout {

// Deepest nesting of arrays and objects a layout file may hold, the file's own records included.
// Accepted mutations are held to it too, so a stored layout can always be read back.
inline constexpr int kMaxNesting = 127;
// The tree value sits inside the file object and its half; a panel's value one level deeper,
// inside the panel-state map.
inline constexpr int kMaxTreeValueNesting = kMaxNesting - 2;
inline constexpr int kMaxPanelValueNesting = kMaxNesting - 3;

struct Versioned {
  std::uint64_t revision = 0;
  nlohmann::json value;
};

struct IdentityLayout {
  Versioned tree{0, nullptr};
  // value: object mapping panel instance ids to any JSON value.
  Versioned panel_state{0, nlohmann::json::object()};
};

struct LayoutMutation {
  struct Tree {
    nlohmann::json value;
    std::uint64_t base_revision = 0;
  };
  struct PanelState {
    std::string instance_id;
    nlohmann::json value;  // null removes the panel's entry
  };
  std::variant<Tree, PanelState> change;
};

struct LayoutSetResult {
  struct Ok {
    std::uint64_t revision = 0;
  };
  struct Conflict {
    Versioned tree;
  };
  std::variant<Ok, Conflict> outcome;
};

struct LayoutChange {
  std::string identity;
  std::string domain;  // "tree" or "panelState"
  std::optional<std::string> instance_id;
  std::uint64_t revision = 0;
};

// Web forms, members in their wire order; values inside keep their keys sorted.
nlohmann::ordered_json to_json(const Versioned& versioned);
nlohmann::ordered_json to_web_json(const IdentityLayout& layout);  // keys "tree" and "panelState"
nlohmann::ordered_json to_json(const LayoutSetResult& result);
nlohmann::ordered_json to_json(const LayoutChange& change);

// Reads the `mutation` argument of `layout_set`, in object form ({"kind":...}) or array form
// (["tree", value, baseRevision] / ["panelState", instanceId, value]). The error is the reader's
// own text, which the dispatcher puts after its argument prefix.
Result<LayoutMutation> read_layout_mutation(const nlohmann::json& value);

// How the reader names a JSON value in its error texts: integer `5`, string "a", unit value...
std::string describe_json_value(const nlohmann::json& value);

// True when `value` nests arrays and objects no deeper than `limit` levels (a scalar is 0).
bool nesting_within(const nlohmann::json& value, int limit);

}  // namespace voram::layout
