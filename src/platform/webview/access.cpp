/*
 * Decides whether a built-in call may run. A binary search finds the row for the command and
 * origin context, the row's window patterns are tried against the label, and the URL opener also
 * has its argument checked. A miss at any step returns false, so whatever the table does not grant
 * is denied.
 */
#include "platform/webview/access.h"

#include <algorithm>
#include <tuple>

namespace voram::platform {

bool glob_match(std::string_view pattern, std::string_view text) {
  // Iterative matching with one backtrack point: linear enough for these short patterns and
  // without recursion on hostile input.
  std::size_t p = 0, t = 0, star = std::string_view::npos, resume = 0;
  while (t < text.size()) {
    if (p < pattern.size() && pattern[p] == '*') {
      // The star first matches nothing; each later mismatch lets it take one more character. For
      // "a*c" on "abbc", resume goes 1, 2, 3, and then "c" matches.
      star = p++;
      resume = t;
    } else if (p < pattern.size() && pattern[p] == text[t]) {
      ++p;
      ++t;
    } else if (star != std::string_view::npos) {
      p = star + 1;
      t = ++resume;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

bool access_allowed(const AccessTable& table, std::string_view command, std::string_view window_label,
                    bool local_origin, const nlohmann::json& args) {
  // Relies on the table's sort order, where false comes before true.
  auto it = std::lower_bound(table.commands.begin(), table.commands.end(), std::tuple(command, local_origin),
                             [](const CommandAccess& c, const std::tuple<std::string_view, bool>& key) {
                               return std::tuple(c.command, c.local) < key;
                             });
  // The search returns the first row not below the key, which may belong to another command or
  // context.
  if (it == table.commands.end() || it->command != command || it->local != local_origin) return false;

  bool window_matches = std::any_of(it->entries.begin(), it->entries.end(), [&](const AccessEntry& e) {
    return std::any_of(e.windows.begin(), e.windows.end(),
                       [&](std::string_view pattern) { return glob_match(pattern, window_label); });
  });
  if (!window_matches) return false;

  if (command == "plugin:opener|open_url") {
    if (!args.is_object()) return false;
    auto url = args.find("url");
    if (url == args.end() || !url->is_string()) return false;
    const std::string& text = url->get_ref<const std::string&>();
    return std::any_of(table.opener_url_scope.begin(), table.opener_url_scope.end(),
                       [&](std::string_view pattern) { return glob_match(pattern, text); });
  }
  return true;
}

}  // namespace voram::platform
