/*
 * Checks the table that says which plugin commands a page may call, and the function that applies
 * it. Two tests pin the content of config::access_table(): its size, window patterns, command
 * names, URL scope and the commands that carry two entries. Two more put access_allowed through
 * single cases and then through the whole table, varying command, window label, page origin and
 * arguments. The last one tests the star patterns of glob_match by themselves.
 */
#include <gtest/gtest.h>

#include <set>
#include <sstream>

#include "lib/app_config.h"
#include "platform/webview/access.h"

namespace voram::platform {
namespace {

using nlohmann::json;

// Fits "panel-*" but is not "main", so a call from this label can be granted through the second
// window pattern alone.
const std::string kPanel = "panel-home__3f2a9c1e-0000-4000-8000-000000000000";

TEST(AccessTable, HoldsTheResolvedCommandsOnceEach) {
  AccessTable table = config::access_table();
  // Together with the 104 distinct names in the next test this rules out repeats: a command listed
  // twice would leave one name too few there.
  EXPECT_EQ(table.commands.size(), 104u);
  int doubly_granted = 0;
  for (const CommandAccess& c : table.commands) {
    EXPECT_TRUE(c.local) << c.command;
    // Holding two entries is normal for seven commands; the loop below then checks both entries
    // for the same window patterns.
    if (c.entries.size() == 2) ++doubly_granted;
    for (const AccessEntry& e : c.entries) {
      // ASSERT and not EXPECT, because the next two lines index the vector and would read past its
      // end if it were shorter.
      ASSERT_EQ(e.windows.size(), 2u);
      EXPECT_EQ(e.windows[0], "main");
      EXPECT_EQ(e.windows[1], "panel-*");
    }
  }
  EXPECT_EQ(doubly_granted, 7);
  // Compared as a whole, order included, so a pattern added, dropped or moved in the configuration
  // fails here.
  EXPECT_EQ(std::vector<std::string_view>(table.opener_url_scope.begin(), table.opener_url_scope.end()),
            (std::vector<std::string_view>{"mailto:*", "tel:*", "http://*", "https://*"}));
}

// The resolved commands by name: a misspelt or missing permission in the manifests shows here.
TEST(AccessTable, ListsExactlyTheGrantedCommandsAndTheDoublyGrantedOnes) {
  // A module and its command names, parted by spaces: the "opener" row becomes
  // plugin:opener|open_url and plugin:opener|reveal_item_in_dir.
  const std::pair<std::string_view, std::string_view> granted[] = {
      {"app",
       "bundle_type framework_version identifier name register_listener remove_listener "
       "supports_multiple_windows version"},
      {"deep-link", "get_current"},
      {"event", "emit emit_to listen unlisten"},
      {"image", "from_bytes from_path new rgba size"},
      {"menu",
       "append create_default get insert is_checked is_enabled items new popup prepend remove remove_at "
       "set_accelerator set_as_app_menu set_as_help_menu_for_nsapp set_as_window_menu "
       "set_as_windows_menu_for_nsapp set_checked set_enabled set_icon set_text text"},
      {"opener", "open_url reveal_item_in_dir"},
      {"path", "basename dirname extname is_absolute join normalize resolve resolve_directory"},
      {"resources", "close"},
      {"tray",
       "get_by_id new remove_by_id set_icon set_icon_as_template set_icon_with_as_template set_menu "
       "set_show_menu_on_left_click set_temp_dir_path set_title set_tooltip set_visible"},
      {"webview", "get_all_webviews internal_toggle_devtools webview_position webview_size"},
      {"window",
       "activity_name available_monitors center close current_monitor cursor_position destroy "
       "get_all_windows inner_position inner_size internal_toggle_maximize is_always_on_top is_closable "
       "is_decorated is_enabled is_focused is_fullscreen is_maximizable is_maximized is_minimizable "
       "is_minimized is_resizable is_visible monitor_from_point outer_position outer_size primary_monitor "
       "scale_factor scene_identifier set_decorations set_position set_shadow set_size show start_dragging "
       "theme title"},
  };
  std::set<std::string> expected;
  for (const auto& [module, commands] : granted) {
    // Splits at whitespace, so a list wrapped over several literals needs a space at the end of
    // each piece but the last; without it two names would run together into one.
    std::istringstream words{std::string(commands)};
    for (std::string command; words >> command;) expected.insert("plugin:" + std::string(module) + "|" + command);
  }
  std::set<std::string> listed, doubly;
  for (const CommandAccess& c : config::access_table().commands) {
    listed.emplace(c.command);
    if (c.entries.size() == 2) doubly.emplace(c.command);
  }
  // Guards the list above: a name written twice there would bring the set down to 103.
  EXPECT_EQ(expected.size(), 104u);
  EXPECT_EQ(listed, expected);
  EXPECT_EQ(doubly, (std::set<std::string>{"plugin:window|current_monitor", "plugin:window|is_fullscreen",
                                           "plugin:window|outer_position", "plugin:event|emit", "plugin:event|emit_to",
                                           "plugin:event|listen", "plugin:event|unlisten"}));
}

TEST(AccessAllowed, DecidesByCommandWindowOriginAndUrlScope) {
  const AccessTable table = config::access_table();
  struct Case {
    std::string command;
    std::string label;
    bool local;
    json args;
    bool allowed;
  };
  // In scope for open_url, so in the rows that use it the label or the origin alone decides.
  const json https = {{"url", "https://voram.gg/@someone"}};
  // Command and label are matched as a whole: "main2" and a command with a space behind it fail.
  // The module counts too, since tray has a set_title in the table and window has none. An
  // open_url call whose url is absent or a number is refused, not taken as unrestricted.
  const Case cases[] = {
      {"plugin:window|set_size", "main", true, json::object(), true},
      {"plugin:window|set_size", kPanel, true, json::object(), true},
      {"plugin:opener|open_url", kPanel, true, https, true},
      {"plugin:opener|open_url", "main", true, {{"url", "mailto:hi@voram.gg"}}, true},
      {"plugin:opener|open_url", "main", true, {{"url", "tel:+15551234"}}, true},
      {"plugin:opener|open_url", "main", true, {{"url", "http://example.com/"}}, true},
      {"plugin:event|listen", kPanel, true, json::object(), true},
      {"plugin:deep-link|get_current", "main", true, json::object(), true},
      {"plugin:app|version", "main", true, json::object(), true},
      // The URL scope.
      {"plugin:opener|open_url", "main", true, {{"url", "file:///etc/passwd"}}, false},
      {"plugin:opener|open_url", "main", true, {{"url", "javascript:alert(1)"}}, false},
      {"plugin:opener|open_url", "main", true, json::object(), false},
      {"plugin:opener|open_url", "main", true, {{"url", 7}}, false},
      // Window labels outside "main" and "panel-*".
      {"plugin:window|set_size", "settings", true, json::object(), false},
      {"plugin:opener|open_url", "other", true, https, false},
      {"plugin:window|set_size", "main2", true, json::object(), false},
      {"plugin:window|set_size", "xpanel-home", true, json::object(), false},
      {"plugin:window|set_size", "", true, json::object(), false},
      // Pages not of the application's own origin.
      {"plugin:window|set_size", "main", false, json::object(), false},
      {"plugin:opener|open_url", kPanel, false, https, false},
      // Commands outside the table, from every window.
      {"plugin:window|set_title", "main", true, json::object(), false},
      {"plugin:window|maximize", "main", true, json::object(), false},
      {"plugin:window|hide", kPanel, true, json::object(), false},
      {"plugin:webview|create_webview_window", "main", true, json::object(), false},
      {"plugin:deep-link|register", "main", true, json::object(), false},
      {"plugin:window|set_size ", "main", true, json::object(), false},
  };
  for (const Case& c : cases) {
    // The arguments belong in the message, because several open_url rows share command and label
    // and differ in nothing else.
    EXPECT_EQ(access_allowed(table, c.command, c.label, c.local, c.args), c.allowed)
        << c.command << " from " << c.label << (c.local ? "" : " (remote)") << " with " << c.args.dump();
  }
}

// Every command of the table, not only the sampled ones: a panel window may call each, a window
// of another label and a page of another origin none.
TEST(AccessAllowed, PanelWindowsMayCallEveryCommandOtherLabelsNone) {
  const AccessTable table = config::access_table();
  // Needed by open_url, which is refused without a url in scope; the other commands get the same
  // arguments and must not mind them.
  const json args = {{"url", "https://voram.gg/"}};
  for (const CommandAccess& c : table.commands) {
    EXPECT_TRUE(access_allowed(table, c.command, kPanel, true, args)) << c.command;
    EXPECT_TRUE(access_allowed(table, c.command, "main", true, args)) << c.command;
    // Near misses: another letter case, a space at the end, and "panel" without the dash that
    // "panel-*" asks for.
    for (std::string_view label : {"settings", "Main", "main ", "panel", "PANEL-home__1"}) {
      EXPECT_FALSE(access_allowed(table, c.command, label, true, args)) << c.command << " from " << label;
    }
    EXPECT_FALSE(access_allowed(table, c.command, "main", false, args)) << c.command;
  }
  // The scope is matched against the text as given. The address in capital HTTPS and the one with
  // a leading space are refused, although a browser would read both as https.
  for (std::string_view url : {"data:text/html,x", "voram://open", "ftp://voram.gg/", "HTTPS://voram.gg/",
                               " https://voram.gg/", "about:blank", "app://localhost/index.html"}) {
    EXPECT_FALSE(access_allowed(table, "plugin:opener|open_url", "main", true, {{"url", url}})) << url;
  }
}

TEST(GlobMatch, StarMatchesAnyRunIncludingNone) {
  // A star may stand for nothing, but the text before it has to be there in full.
  EXPECT_TRUE(glob_match("panel-*", "panel-"));
  EXPECT_TRUE(glob_match("panel-*", "panel-home__1"));
  // The stars take "xx" and "yy"; in the next line no "c" is left for the end of the pattern.
  EXPECT_TRUE(glob_match("a*b*c", "axxbyyc"));
  EXPECT_FALSE(glob_match("a*b*c", "axxbyy"));
  EXPECT_FALSE(glob_match("main", "mai"));
  EXPECT_TRUE(glob_match("*", ""));
}

}  // namespace
}  // namespace voram::platform
