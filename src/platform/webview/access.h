#pragma once
// The resolved access table of the built-in operations and the check every "plugin:*" call passes
// before anything runs. The table is constant data resolved from the capability at build time.
#include <span>
#include <string_view>

#include <nlohmann/json.hpp>

namespace voram::platform {

// One granting permission of a command.
struct AccessEntry {
  std::string_view permission;                // e.g. "core:window:allow-set-size"
  std::span<const std::string_view> windows;  // label patterns: exact, or a prefix ending in "*"
};

// A command ("plugin:<module>|<command>") in one execution context.
struct CommandAccess {
  std::string_view command;
  bool local;  // pages of the application's own origin
  std::span<const AccessEntry> entries;
};

struct AccessTable {
  std::span<const CommandAccess> commands;             // sorted by (command, local)
  std::span<const std::string_view> opener_url_scope;  // patterns; "*" matches any run of characters
};

// Glob match where "*" stands for any run of characters (also none).
bool glob_match(std::string_view pattern, std::string_view text);

// Whether `command` may run for a page in the window `window_label`: the table holds it for the
// caller's context with an entry whose window pattern matches the label, and for
// "plugin:opener|open_url" the string `args["url"]` matches the opener's URL scope.
bool access_allowed(const AccessTable& table, std::string_view command, std::string_view window_label,
                    bool local_origin, const nlohmann::json& args);

}  // namespace voram::platform
