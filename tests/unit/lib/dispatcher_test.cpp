// The command dispatcher and its argument layer: exact rejection texts, reading order, optional
// values, and the answers in the order the calls were delivered.
#include <gtest/gtest.h>

#include <vector>

#include "lib/commands.h"
#include "platform/webview/command_args.h"
#include "platform/webview/headless/headless_backend.h"
#include "platform/webview/headless_app.h"

namespace voram {
namespace {

using namespace platform;
using platform::testing::rejected;
using platform::testing::resolved;
using platform::testing::start_headless;

// The first test calls the argument layer directly: `run_row` picks a row by command name, and
// each row's lambda returns what it was given, so the outcome shows how the arguments were read.
// The dispatcher tests instead start a headless app with the real `invoke_handler` and compare
// whole reply strings, where a leading `R` marks a resolved call and `E` a rejected one. `Store`
// is managed state that records which `layout_get` calls got as far as their handler.
struct Store {
  std::vector<std::string> seen;
};
// No test passes this type to `manage()`, so the `apply_update` row is rejected while its state
// argument is resolved and its lambda does not run.
struct Unregistered {};
struct Point {
  double x;
};

// The error names neither argument nor command, because the argument layer puts the "invalid args
// `mutation` for command ..." part in front of it. A present `x` must be a number: `get<double>()`
// throws on other types instead of returning an `Error`.
Result<Point> read_point(const nlohmann::json& value) {
  if (!value.is_object() || !value.contains("x")) return Error{"missing field `x`"};
  return Point{value["x"].get<double>()};
}

// `call_with_args` uses this to turn a rejection text into the row's result, so `error_text()`
// gives back the same words the cases compare.
CommandResult fail(std::string text) { return CommandResult::error(std::move(text)); }

// Rows shaped like the command table's, over the real readers.
CommandResult run_row(const std::string& command, const ArgSource& a) {
  if (command == "layout_get") {
    return call_with_args(
        a,
        [](const AppHandle&, Store& store, const std::string& identity) {
          // Recording happens inside the handler, so a call rejected during argument reading
          // leaves no entry.
          store.seen.push_back(identity);
          return CommandResult::value(identity);
        },
        fail, app_handle(), state<Store>("store"), text("identity"));
  }
  if (command == "session_save") {
    return call_with_args(
        a,
        [](const std::string& token, const std::optional<std::string>& device) {
          // A missing `deviceId` and an explicit null both arrive as an empty optional and are
          // answered as null.
          return CommandResult::value({{"token", token}, {"device", device ? nlohmann::json(*device) : nullptr}});
        },
        fail, text("refreshToken"), optional_text("deviceId"));
  }
  if (command == "open_panel_window") {
    return call_with_args(
        a,
        [](const std::string& id, std::optional<double> x, std::optional<double> width) {
          // The numbers arrive as doubles, so a `width` sent as the integer 500 is answered as
          // 500.0.
          return CommandResult::value({{"id", id},
                                       {"x", x ? nlohmann::json(*x) : nullptr},
                                       {"width", width ? nlohmann::json(*width) : nullptr}});
        },
        fail, text("instanceId"), optional_number("x"), optional_number("width"));
  }
  if (command == "apply_update") {
    return call_with_args(
        a, [](Unregistered&) { return CommandResult::value(); }, fail, state<Unregistered>("pending"));
  }
  // Any other name ends up here. The command name in a rejection comes from the `ArgSource`, not
  // from the row, so the cases can call this one `layout_set`.
  return call_with_args(
      a, [](Point p) { return CommandResult::value(p.x); }, fail, record<Point>("mutation", read_point));
}

TEST(ArgumentLayer, ReadsInOrderWithExactRejectionTexts) {
  // The test keeps its own shared pointer so that it can read `seen` after the calls.
  auto store = std::make_shared<Store>();
  // The event sink is null, which is enough here because the rows use the app for managed state
  // and send no events.
  AppHandle app(std::make_shared<AppCore>(std::shared_ptr<EventSink>()));
  app.manage(store);
  struct Case {
    std::string command;
    nlohmann::json args;
    std::string outcome;  // the compact value, or "!" + the rejection text
  };
  // The cases rely on three rules: keys match by exact case (`Identity` is not `identity`), extra
  // keys are ignored, and a body that is an array counts as having no keys. An optional argument
  // forgives a missing or null value but not a wrong type.
  const std::vector<Case> cases = {
      {"layout_get", {{"identity", "u1"}}, R"("u1")"},
      {"layout_get",
       {{"identity", 5}},
       "!invalid args `identity` for command `layout_get`: invalid type: integer `5`, expected a string"},
      {"layout_get", nlohmann::json::object(),
       "!invalid args `identity` for command `layout_get`: command layout_get missing required key identity"},
      {"layout_get",
       {{"Identity", "u1"}},
       "!invalid args `identity` for command `layout_get`: command layout_get missing required key identity"},
      {"layout_get", {{"identity", "u2"}, {"extra", true}}, R"("u2")"},
      {"layout_get", nlohmann::json::array(),
       "!invalid args `identity` for command `layout_get`: command layout_get missing required key identity"},
      {"session_save", {{"refreshToken", "t"}}, R"({"token":"t","device":null})"},
      {"session_save", {{"refreshToken", "t"}, {"deviceId", nullptr}}, R"({"token":"t","device":null})"},
      {"session_save", {{"refreshToken", "t"}, {"deviceId", "d"}}, R"({"token":"t","device":"d"})"},
      {"session_save",
       {{"refreshToken", "t"}, {"deviceId", 7}},
       "!invalid args `deviceId` for command `session_save`: invalid type: integer `7`, expected a string"},
      // The first failing argument ends the call: deviceId is not read.
      {"session_save",
       {{"refreshToken", false}, {"deviceId", 7}},
       "!invalid args `refreshToken` for command `session_save`: invalid type: boolean `false`, expected a string"},
      {"open_panel_window", {{"instanceId", "i"}, {"width", 500}}, R"({"id":"i","x":null,"width":500.0})"},
      {"open_panel_window",
       {{"instanceId", "i"}, {"x", nullptr}, {"width", 1.5}},
       R"({"id":"i","x":null,"width":1.5})"},
      {"open_panel_window",
       {{"instanceId", "i"}, {"x", "10"}},
       "!invalid args `x` for command `open_panel_window`: invalid type: string \"10\", expected f64"},
      {"open_panel_window",
       {{"instanceId", "i"}, {"x", {1}}},
       "!invalid args `x` for command `open_panel_window`: invalid type: sequence, expected f64"},
      {"apply_update", nlohmann::json::object(),
       "!state not managed for field `pending` on command `apply_update`. Register the state with manage() before "
       "the application is built."},
      {"layout_set", {{"mutation", {{"x", 2}}}}, "2.0"},
      {"layout_set",
       {{"mutation", {{"y", 2}}}},
       "!invalid args `mutation` for command `layout_set`: missing field `x`"},
      {"layout_set", nlohmann::json::object(),
       "!invalid args `mutation` for command `layout_set`: command layout_set missing required key mutation"},
  };
  for (const auto& c : cases) {
    // The third field says whether the body is bytes; false means the arguments are in the JSON
    // value.
    ArgSource source{c.command, c.args, false, app, nullptr};
    CommandResult result = run_row(c.command, source);
    // The "!" keeps a rejection from passing for a value with the same text, since `serialise()`
    // would quote both kinds as JSON strings.
    EXPECT_EQ(result.ok() ? result.serialise() : "!" + result.error_text(), c.outcome) << c.command << " " << c.args;
  }
  // Six `layout_get` cases ran, but just the two with a string under `identity` reached the
  // handler, in case order.
  EXPECT_EQ(store->seen, (std::vector<std::string>{"u1", "u2"}));

  // A bytes body has no keys.
  nlohmann::json none;
  // With the bytes flag set, the text differs from that of a missing key, although `none` holds no
  // key either.
  ArgSource bytes{"layout_get", none, true, app, nullptr};
  EXPECT_EQ(
      run_row("layout_get", bytes).error_text(),
      "invalid args `identity` for command `layout_get`: command layout_get expected a value for key identity but "
      "the IPC call used a bytes payload");
}

TEST(CommandResult, SerialisesCompactlyAndReplacesBytesThatAreNotUtf8) {
  EXPECT_EQ(CommandResult::value().serialise(), "null");
  // Keys keep the order they were given in, `b` before `a`; replies depend on this because they
  // are compared as text.
  EXPECT_EQ(CommandResult::value({{"b", 1}, {"a", "x"}}).serialise(), R"({"b":1,"a":"x"})");
  // The literal is split because a hex escape takes as many hex digits as follow: "\xffb" would be
  // read as one escape that swallows the `b`.
  EXPECT_EQ(CommandResult::value("a\xff"
                                 "b")
                .serialise(),
            "\"a\uFFFDb\"");
  // An error is serialised as a JSON string too, with its quotes escaped and the invalid byte
  // replaced by U+FFFD as in a value.
  EXPECT_EQ(CommandResult::error("no \"file\" \xfe").serialise(), "\"no \\\"file\\\" \uFFFD\"");
}

TEST(Dispatcher, MatchesNamesExactlyAndAnswersSetBrandedCursor) {
  auto h = start_headless([](AppBuilder& b) { b.invoke_handler(invoke_handler); });
  struct Case {
    std::string command;
    nlohmann::json args;
    std::string reply;
  };
  // Unknown names are echoed in the rejection unchanged, which is why the empty command leaves two
  // spaces in "Command  not found".
  const std::vector<Case> cases = {
      {"set_branded_cursor", {{"enabled", true}}, "Rnull"},
      {"set_branded_cursor", {{"enabled", false}, {"size", 3}}, "Rnull"},
      {"set_branded_cursor",
       {{"enabled", "yes"}},
       rejected("invalid args `enabled` for command `set_branded_cursor`: invalid type: string \"yes\", expected a "
                "boolean")},
      {"set_branded_cursor", nlohmann::json::object(),
       rejected("invalid args `enabled` for command `set_branded_cursor`: command set_branded_cursor missing required "
                "key enabled")},
      {"Set_branded_cursor", {{"enabled", true}}, rejected("Command Set_branded_cursor not found")},
      {"set_branded_cursors", {{"enabled", true}}, rejected("Command set_branded_cursors not found")},
      {"", {}, rejected("Command  not found")},
  };
  for (const auto& c : cases) EXPECT_EQ(h.call("main", c.command, c.args), c.reply) << c.command;
  // The own commands are open to every window, also one that no built-in operation admits.
  h.open("settings");
  EXPECT_EQ(h.call("settings", "set_branded_cursor", {{"enabled", true}}), "Rnull");
  EXPECT_EQ(h.call("settings", "plugin:window|show"),
            rejected("plugin:window|show not allowed on window \"settings\""));
  // A bytes body is sent as a raw message through the backend, as `h.call` takes JSON arguments.
  EXPECT_EQ(h.backend->invoke("main", R"({"cmd":"set_branded_cursor","bytes":"AAE="})"),
            rejected("invalid args `enabled` for command `set_branded_cursor`: command set_branded_cursor expected a "
                     "value for key enabled but the IPC call used a bytes payload"));
}

TEST(Dispatcher, PasskeyRowsReadTheirArgumentsAndOriginBeforeAnyCeremony) {
  auto h = start_headless([](AppBuilder& b) { b.invoke_handler(invoke_handler); });
  // This request is complete enough for `passkey_authenticate` to accept it, so the cases using it
  // fail on `origin` and not earlier.
  const nlohmann::json request = {{"publicKey", {{"challenge", "AAAA"}, {"rpId", "voram.test"}}}};
  struct Case {
    std::string command;
    nlohmann::json args;
    std::string reply;
  };
  // `challenge` is read in full before `origin`: in the third case `origin` has a wrong type as
  // well, yet the missing `user` field is what gets reported. An `origin` that is a string must
  // then parse as an absolute URL, and with the https scheme.
  const std::vector<Case> cases = {
      {"passkey_register", nlohmann::json::object(),
       rejected(
           "invalid args `challenge` for command `passkey_register`: command passkey_register missing required key "
           "challenge")},
      {"passkey_register",
       {{"challenge", 5}, {"origin", "https://voram.test"}},
       rejected("invalid args `challenge` for command `passkey_register`: invalid type: integer `5`, expected a map")},
      {"passkey_register",
       {{"challenge", {{"publicKey", {{"rp", {{"name", "Voram"}}}}}}}, {"origin", 1}},
       rejected("invalid args `challenge` for command `passkey_register`: missing field `user` in `publicKey`")},
      {"passkey_authenticate",
       {{"challenge", request}},
       rejected("invalid args `origin` for command `passkey_authenticate`: command passkey_authenticate missing "
                "required key origin")},
      {"passkey_authenticate",
       {{"challenge", request}, {"origin", "voram.test"}},
       rejected("invalid RP origin: relative URL without a base")},
      {"passkey_authenticate",
       {{"challenge", request}, {"origin", "http://voram.test"}},
       rejected("invalid RP origin: scheme http is not https")},
  };
  for (const auto& c : cases) EXPECT_EQ(h.call("main", c.command, c.args), c.reply) << c.command << " " << c.args;
}

TEST(Dispatcher, AnswersCallsFromTwoWindowsInDeliveryOrder) {
  // Declared before `h` because the handler holds a reference to it for as long as the app lives.
  std::vector<std::string> order;
  auto h = start_headless([&](AppBuilder& b) {
    b.invoke_handler([&](Invoke& invoke) {
      // The label and command are noted before the call is passed on, so `order` shows delivery
      // and not completion.
      order.push_back(invoke.window().label() + ":" + invoke.command());
      return invoke_handler(invoke);
    });
  });
  h.open("panel-home__x");
  std::vector<std::string> replies;
  replies.push_back(h.call("panel-home__x", "set_branded_cursor", {{"enabled", true}}));
  // The integer 1 is not accepted as a boolean. One call succeeds and the other fails, so swapped
  // replies would show.
  replies.push_back(h.call("main", "set_branded_cursor", {{"enabled", 1}}));
  EXPECT_EQ(order, (std::vector<std::string>{"panel-home__x:set_branded_cursor", "main:set_branded_cursor"}));
  EXPECT_EQ(replies[0], "Rnull");
  // Two characters are enough here: the rejection mark and the opening quote of its JSON text.
  EXPECT_EQ(replies[1].substr(0, 2), "E\"");
}

}  // namespace
}  // namespace voram
