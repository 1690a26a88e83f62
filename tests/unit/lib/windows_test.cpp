// Panel windows, window opacity, and deep links from a second launch, on the in-memory backend
// through the dispatcher and the real facilities.
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <future>

#include "lib/commands.h"
#include "lib/deep_links.h"
#include "platform/desktop/deep_link.h"
#include "platform/webview/headless/headless_backend.h"
#include "platform/webview/headless_app.h"
#include "platform/desktop/single_instance.h"
#include "test_support.h"

namespace voram {
namespace {

using namespace platform;
using platform::testing::rejected;
using platform::testing::resolved;
using platform::testing::start_headless;

// The tests send commands with `h.call` and then read the effects from the in-memory backend's
// window objects. A panel's label is `panel-<section>__<instance>`, and that label is how later
// commands find the windows of an instance; this is the instance most tests use. The
// `SecondLaunch` fixture adds a real instance claim from another thread, whose arguments come back
// as `deep-link` events, and the last tests call `forward_deep_links` directly.
constexpr const char* id = "0b5c2f7e-4a43-4d8e-9a1e-3f6b2b1d9c10";

// Gives a fresh app whose one window is `main`, so a test can count windows from there.
testing::HeadlessApp start() {
  return start_headless([](AppBuilder& b) { b.invoke_handler(invoke_handler); });
}

// A colour as four numbers, (-1, -1, -1, -1) for none, so that a wrong channel shows in the failure.
std::array<int, 4> rgba(const std::optional<Rgba>& c) {
  return c ? std::array<int, 4>{c->r, c->g, c->b, c->a} : std::array<int, 4>{-1, -1, -1, -1};
}
// The colour expected both behind a new panel and after `set_window_opaque` with true.
constexpr std::array<int, 4> dark{16, 16, 20, 255};

// Asks the app and not the backend, so a destroyed window has to be gone from the app's own list
// too.
std::vector<std::string> labels(const testing::HeadlessApp& h) {
  std::vector<std::string> out;
  for (const auto& w : h.app->windows()) out.push_back(w->label());
  return out;
}

TEST(PanelWindows, OpenCreatesOneWindowWithThePanelSettings) {
  auto h = start();
  EXPECT_EQ(h.call("main", "open_panel_window", {{"instanceId", id}, {"section", "home"}}), resolved(nullptr));
  // The label joins section and instance, so one instance can have a window per section.
  auto panel = h.backend->window(std::string("panel-home__") + id);
  ASSERT_NE(panel, nullptr);
  const WindowOptions& o = panel->config;
  EXPECT_EQ(o.url, "index.html");
  EXPECT_EQ(o.title, "Voram");
  EXPECT_EQ(o.width, 480);
  EXPECT_EQ(o.height, 680);
  EXPECT_EQ(o.min_width, 360);
  EXPECT_EQ(o.min_height, 420);
  EXPECT_TRUE(o.transparent);
  EXPECT_FALSE(o.shadow);
  EXPECT_TRUE(o.decorations);
  EXPECT_TRUE(o.visible);
  EXPECT_EQ(o.x, std::nullopt);
  EXPECT_EQ(rgba(o.background_color), dark);
  // The window and its web view hold separate background colours, and both have to be set.
  EXPECT_EQ(rgba(panel->webview_background), dark);

  // Opening again focuses the open window; other sizes and places are ignored.
  panel->focused = false;
  EXPECT_EQ(h.call("main", "open_panel_window",
                   {{"instanceId", id}, {"section", "home"}, {"width", 900}, {"height", 900}, {"x", 5}, {"y", 5}}),
            resolved(nullptr));
  EXPECT_TRUE(panel->focused);
  EXPECT_EQ(panel->config.width, 480);
  EXPECT_EQ(labels(h).size(), 2u);
}

TEST(PanelWindows, SizeAndPlaceFallBackEachOnItsOwn) {
  struct Case {
    nlohmann::json args;
    double width, height;
    std::optional<double> x, y;
  };
  // Width and height fall back separately, to 480 and 680, and null counts as missing. A place
  // needs both coordinates: `x` 10 alone leaves `x` and `y` both unset.
  const Case cases[] = {
      {{{"width", 500}}, 500, 680, {}, {}},
      {{{"height", 700.5}, {"width", nullptr}}, 480, 700.5, {}, {}},
      {{{"x", 10}}, 480, 680, {}, {}},
      {{{"y", 10}, {"x", nullptr}}, 480, 680, {}, {}},
      {{{"x", 10}, {"y", 20.5}, {"width", 600}, {"height", 400}}, 600, 400, 10, 20.5},
  };
  int n = 0;
  for (const auto& c : cases) {
    // A new app per case keeps an open window from turning a case into a mere focus.
    auto h = start();
    nlohmann::json args = c.args;
    std::string instance = "i" + std::to_string(n++);
    args["instanceId"] = instance;
    args["section"] = "flare";
    ASSERT_EQ(h.call("main", "open_panel_window", args), resolved(nullptr)) << c.args;
    auto panel = h.backend->window("panel-flare__" + instance);
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->config.width, c.width) << c.args;
    EXPECT_EQ(panel->config.height, c.height) << c.args;
    EXPECT_EQ(panel->config.x, c.x) << c.args;
    EXPECT_EQ(panel->config.y, c.y) << c.args;
  }
}

TEST(PanelWindows, InvalidLabelIsRejectedWithTheWindowLayersText) {
  auto h = start();
  EXPECT_EQ(h.call("main", "open_panel_window", {{"instanceId", "a b"}, {"section", "home"}}),
            rejected("window label `panel-home__a b` is invalid: only letters, digits and the characters - / : _ "
                     "are allowed"));
  // The refused label left no window behind.
  EXPECT_EQ(labels(h), std::vector<std::string>{"main"});
  EXPECT_TRUE(h.call("main", "open_panel_window", {{"instanceId", id}, {"section", "home"}, {"x", "10"}})
                  .starts_with("E\"invalid args `x` for command `open_panel_window`: invalid type: "));
}

TEST(PanelWindows, SizesPlacesAndLabelsOutOfRangeAreRefused) {
  struct Case {
    nlohmann::json args;
    const char* refusal;
  };
  // A coordinate is checked even when it would not be used: `y` 40000 without an `x` is refused,
  // while a valid lone `y` is ignored. The label length counts the prefix too: "panel-home__" is
  // 12 characters, and 12 + 10000 gives 10012.
  const Case cases[] = {
      {{{"instanceId", ""}}, "`instanceId` must not be empty"},
      {{{"width", 1e300}}, "`width` must be a number from 1 to 32767"},
      {{{"width", 0}}, "`width` must be a number from 1 to 32767"},
      {{{"height", -480}}, "`height` must be a number from 1 to 32767"},
      {{{"x", -1e300}, {"y", 0}}, "`x` must be a number from -32768 to 32767"},
      {{{"x", 0}, {"y", 40000}}, "`y` must be a number from -32768 to 32767"},
      {{{"y", 40000}}, "`y` must be a number from -32768 to 32767"},
      {{{"instanceId", std::string(10000, 'a')}}, "window label is too long: 10012 characters, at most 256"},
  };
  auto h = start();
  for (const auto& c : cases) {
    nlohmann::json args = {{"instanceId", id}, {"section", "home"}};
    // The case's keys replace the defaults, so a case can also supply its own `instanceId`.
    args.update(c.args);
    EXPECT_EQ(h.call("main", "open_panel_window", args), rejected(c.refusal)) << c.args;
  }
  // One app served all the cases, so this shows that none of the refusals created a window.
  EXPECT_EQ(labels(h), std::vector<std::string>{"main"});
  // The edges themselves are accepted.
  EXPECT_EQ(
      h.call("main", "open_panel_window",
             {{"instanceId", id}, {"section", "home"}, {"width", 32767}, {"height", 1}, {"x", -32768}, {"y", 32767}}),
      resolved(nullptr));
}

TEST(PanelWindows, CloseAndFocusActOnEveryWindowOfTheInstance) {
  auto h = start();
  for (const char* section : {"home", "messages"}) {
    ASSERT_EQ(h.call("main", "open_panel_window", {{"instanceId", id}, {"section", section}}), resolved(nullptr));
  }
  // Shares the section with the first window but not the instance, so matching by section would
  // show up here.
  ASSERT_EQ(h.call("main", "open_panel_window", {{"instanceId", "other"}, {"section", "home"}}), resolved(nullptr));
  auto home = h.backend->window(std::string("panel-home__") + id);
  auto messages = h.backend->window(std::string("panel-messages__") + id);
  auto other = h.backend->window("panel-home__other");
  // Starts all three minimized and unfocused, so a change can be put down to the command.
  for (auto& w : {home, messages, other}) w->minimized = true, w->focused = false;

  EXPECT_EQ(h.call("main", "focus_panel_window", {{"instanceId", id}}), resolved(nullptr));
  // Both can be focused at once because the in-memory windows keep their own flags; focusing the
  // second does not clear the first.
  for (auto& w : {home, messages}) EXPECT_TRUE(!w->minimized && w->focused) << w->label();
  EXPECT_TRUE(other->minimized && !other->focused);

  // Destroying raises no close request, so a page that listens for one is not asked.
  h.call(home->label(), "plugin:event|listen", {{"event", "window://close-requested"}});
  EXPECT_EQ(h.call("main", "close_panel_window", {{"instanceId", id}}), resolved(nullptr));
  // The pointers taken earlier keep the window objects readable after they are destroyed.
  EXPECT_TRUE(home->destroyed && messages->destroyed);
  EXPECT_TRUE(home->events.empty());
  EXPECT_EQ(labels(h), (std::vector<std::string>{"main", "panel-home__other"}));

  // An instance no window carries, or a suffix that only looks alike, is success with no effect.
  for (const char* unknown : {"nobody", "ther", ""}) {
    EXPECT_EQ(h.call("main", "close_panel_window", {{"instanceId", unknown}}), resolved(nullptr));
    EXPECT_EQ(h.call("main", "focus_panel_window", {{"instanceId", unknown}}), resolved(nullptr));
  }
  EXPECT_FALSE(other->destroyed);
}

TEST(WindowOpacity, PaintsAndClearsTheCallingWindowAndItsWebView) {
  auto h = start();
  auto main = h.backend->window("main");
  // The command takes no label: it acts on the window the call came from, the first argument of
  // `h.call`.
  EXPECT_EQ(h.call("main", "set_window_opaque", {{"opaque", true}}), resolved(nullptr));
  EXPECT_EQ(rgba(main->background), dark);
  EXPECT_EQ(rgba(main->webview_background), dark);
  EXPECT_EQ(h.call("main", "set_window_opaque", {{"opaque", false}}), resolved(nullptr));
  // Clearing means no colour at all, not a transparent one.
  EXPECT_EQ(main->background, std::nullopt);
  EXPECT_EQ(main->webview_background, std::nullopt);
  EXPECT_TRUE(h.call("main", "set_window_opaque", {{"opaque", "yes"}})
                  .starts_with("E\"invalid args `opaque` for command `set_window_opaque`: invalid type: "));
}

// The start-up's own facilities and setup, with the single instance in a private runtime folder.
class SecondLaunch : public ::testing::Test {
 protected:
  void SetUp() override {
    ::setenv("XDG_RUNTIME_DIR", runtime_.path().c_str(), 1);
    // The runtime folder has to be set before this, since the single instance claims its place
    // there during start-up.
    h = start_headless([](AppBuilder& b) {
      b.plugin(std::make_unique<SingleInstance>(focus_main_on_second_instance))
          .plugin(std::make_unique<DeepLink>())
          .invoke_handler(invoke_handler)
          .setup([](const AppHandle& app) {
            // The setup hook's own listener; the rest of setup starts threads these tests avoid.
            app.listen("deep-link://new-url", [app](const nlohmann::json& p) { forward_deep_links(app, p); });
          })
          .args({"/usr/bin/voram", "--automation"});
    });
    // A second window is needed to show that a link reaches more than `main`.
    ASSERT_EQ(h.call("main", "open_panel_window", {{"instanceId", id}, {"section", "home"}}), resolved(nullptr));
    for (const auto& w : h.app->windows()) {
      // Events are recorded for windows that listen, so each one subscribes; focus is then cleared
      // so that a later focus must come from the launch.
      h.call(w->label(), "plugin:event|listen", {{"event", "deep-link"}});
      h.backend->window(w->label())->focused = false;
    }
  }
  // Ends the app while the runtime folder still exists.
  void TearDown() override { h.app.reset(); }

  // A second launch from another thread, while the main loop turns here.
  InstanceClaim::Outcome launch(const std::vector<std::string>& args) {
    auto paths = instance_paths("com.voram.desktop");
    EXPECT_TRUE(paths);
    // The claim waits for the running instance to take the arguments, which needs the loop below
    // to turn; made on this thread it would block that loop. The captured references stay valid
    // because `get()` is reached before the function returns.
    auto second = std::async(std::launch::async,
                             [&] { return claim_instance(paths.value(), encode_hand_over("/tmp", args), {}); });
    while (second.wait_for(std::chrono::milliseconds(5)) != std::future_status::ready) h.backend->run_pending();
    // One more turn delivers what was queued just before the claim finished.
    h.backend->run_pending();
    auto claim = second.get();
    EXPECT_TRUE(claim) << claim.error();
    return claim.value().outcome;
  }

  // Declared before `h`, so it is destroyed after it.
  test::ScratchFolder runtime_;
  testing::HeadlessApp h;
};

TEST_F(SecondLaunch, DeepLinkReachesEveryWindowAndMainTakesTheFocus) {
  EXPECT_EQ(launch({"/usr/bin/voram", "voram://oauth/callback?handoff=abc"}), InstanceClaim::Outcome::handed_over);
  // The payload is an array even for a single link.
  std::string message = R"({"event":"deep-link","payload":["voram://oauth/callback?handoff=abc"]})";
  EXPECT_EQ(h.backend->window("main")->events, std::vector<std::string>{message});
  EXPECT_EQ(h.backend->window(std::string("panel-home__") + id)->events, std::vector<std::string>{message});
  EXPECT_TRUE(h.backend->window("main")->focused);
  EXPECT_FALSE(h.backend->window(std::string("panel-home__") + id)->focused);
}

TEST_F(SecondLaunch, AnythingButOneUrlOfOurSchemeOnlyFocusesMain) {
  // In turn: no URL, two URLs, a URL of another scheme, and one with a `|` in it. Each is still
  // handed over, so the second process ends normally, but no event is sent.
  const std::vector<std::vector<std::string>> launches = {
      {"/usr/bin/voram"},
      {"/usr/bin/voram", "voram://a", "voram://b"},
      {"/usr/bin/voram", "https://voram.gg/invite/x"},
      {"/usr/bin/voram", "voram://oauth/callback?handoff=a|b"},
  };
  for (const auto& args : launches) {
    // Reset for each launch, or the focus from the one before would satisfy the check.
    h.backend->window("main")->focused = false;
    EXPECT_EQ(launch(args), InstanceClaim::Outcome::handed_over);
    EXPECT_TRUE(h.backend->window("main")->focused) << args.back();
    EXPECT_TRUE(h.backend->window("main")->events.empty()) << args.back();
  }
}

TEST(ForwardDeepLinks, DropsPayloadsThatAreNotArraysOfUrls) {
  auto h = start_headless([](AppBuilder&) {});
  h.call("main", "plugin:event|listen", {{"event", "deep-link"}});
  auto app = h.app->handle();
  // One bad entry drops the whole payload: an array with a good URL and the number 3 forwards
  // nothing, not even the URL.
  for (const nlohmann::json& payload :
       {nlohmann::json("voram://a"), nlohmann::json{{"url", "voram://a"}}, nlohmann::json::array({"voram://a", 3}),
        nlohmann::json::array({"voram://a", "not a url"})}) {
    forward_deep_links(app, payload);
  }
  forward_deep_links(app, nlohmann::json::array({"VORAM://a", "https://x.example/p"}));
  h.backend->run_pending();
  // Exactly one event also proves that the four payloads before it sent nothing.
  EXPECT_EQ(h.backend->window("main")->events,
            std::vector<std::string>{R"({"event":"deep-link","payload":["voram://a","https://x.example/p"]})"});
}

TEST(ForwardDeepLinks, SendFailureIsOneLineOnStandardError) {
  // The empty weak pointer gives a handle whose app is already gone, so sending fails.
  AppHandle ended(std::make_shared<AppCore>(std::weak_ptr<AppRuntime>()));
  ::testing::internal::CaptureStderr();
  forward_deep_links(ended, nlohmann::json::array({"voram://a"}));
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "failed to forward deep link to webview: the application has ended\n");
}

}  // namespace
}  // namespace voram
