// The application layer on the in-memory backend: assembly order, windows, IPC routing and
// origin checks, built-in operations with their access checks, events, close and exit.
#include <gtest/gtest.h>

#include <cctype>
#include <chrono>
#include <future>
#include <map>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "headless_app.h"
#include "platform/desktop/url_opener.h"
#include "platform/webview/ipc.h"

namespace voram::platform {
namespace {

using testing::rejected;
using testing::resolved;
using testing::start_headless;

// Notes when it is initialised and whether the main window exists by then. The log is held by
// reference, so it has to be declared before the app that owns the facility.
class RecordingFacility : public Facility {
 public:
  RecordingFacility(std::string name, std::vector<std::string>& log) : name_(std::move(name)), log_(log) {}
  std::string_view name() const override { return name_; }
  Status initialise(FacilityContext& context) override {
    log_.push_back(name_ + (context.handle().window("main") ? " with window" : " before windows"));
    return success();
  }

 private:
  std::string name_;
  std::vector<std::string>& log_;
};

// The two instances registered below differ in value, which shows which of them the app kept.
struct Counter {
  int value = 0;
};

TEST(App, AssemblesInOrderAndRunsSetupOnceAfterTheHiddenMainWindowExists) {
  std::vector<std::string> log;
  auto h = start_headless([&](AppBuilder& b) {
    b.plugin(std::make_unique<RecordingFacility>("single-instance", log))
        .plugin(std::make_unique<RecordingFacility>("deep-link", log))
        .plugin(std::make_unique<RecordingFacility>("opener", log))
        .manage(std::make_shared<Counter>(Counter{1}))
        .manage(std::make_shared<Counter>(Counter{2}))
        .setup([&](const AppHandle& app) {
          auto main = app.window("main");
          // "missing" also stands for a window that is there but already visible; either way the
          // comparison below fails.
          log.push_back(std::string("setup, main ") + (main && !main->is_visible().value() ? "hidden" : "missing"));
        });
  });
  // Facilities are initialised in the order they were added, all before a window exists, and setup
  // comes last.
  EXPECT_EQ(log, (std::vector<std::string>{"single-instance before windows", "deep-link before windows",
                                           "opener before windows", "setup, main hidden"}));
  EXPECT_EQ(h.app->handle().state<Counter>()->value, 1);  // the first registration stays

  // Reads the backend's own record, to show that the configured values got as far as window
  // creation.
  auto main = h.backend->window("main");
  ASSERT_TRUE(main);
  EXPECT_TRUE(main->config.transparent);
  EXPECT_FALSE(main->shadow);
  EXPECT_EQ(main->config.width, 1280);
  EXPECT_EQ(main->config.height, 800);
  EXPECT_EQ(main->config.min_width, 960);
  EXPECT_EQ(main->config.min_height, 640);
}

TEST(App, PageScriptsAreTheIpcScriptFirstAndTheOpenersWhenRegistered) {
  auto h = start_headless([](AppBuilder& b) { b.plugin(std::make_unique<UrlOpener>()); });
  const auto& scripts = h.backend->setup->page_scripts;
  // Ends the test on a wrong count, because element 2 is read below.
  ASSERT_EQ(scripts.size(), 3u);
  EXPECT_EQ(scripts[0], page_script_source("ipc.js"));
  EXPECT_EQ(scripts[2], page_script_source("opener.js"));
}

TEST(App, OnlyPagesOfTheAppOriginReachNativeCode) {
  int calls = 0;
  auto h = start_headless([&](AppBuilder& b) {
    b.invoke_handler([&](Invoke& invoke) {
      ++calls;
      invoke.resolve("1");
      return true;
    });
  });
  const std::string refused = rejected("IPC is not available to this page");
  for (std::string page : {"http://127.0.0.1:8080/", "https://localhost/", "app://evil/index.html",
                           "app://localhost:81/", "about:blank", ""}) {
    EXPECT_EQ(h.call("main", "anything", {}, page), refused) << page;
    // Built-in commands take another route than the handler's, so they are tried from the same
    // pages.
    EXPECT_EQ(h.call("main", "plugin:app|version", {}, page), refused) << page;
  }
  // A refused call must not get as far as the handler, even if its answer were then withheld.
  EXPECT_EQ(calls, 0);
  // Path and query are not part of the origin. An answer is "R" followed by the JSON text given to
  // resolve.
  EXPECT_EQ(h.call("main", "anything", {}, "app://localhost/some/page?x=1"), "R1");
}

// Frames inside the app's page reach the same message handler as the page itself; only the page's
// IPC script holds the window's key, so everything else is refused before it is read.
TEST(App, OnlyMessagesCarryingTheWindowsOwnKeyReachNativeCode) {
  std::vector<std::string> ran;
  auto h = start_headless([&](AppBuilder& b) {
    b.invoke_handler([&](Invoke& invoke) {
      ran.push_back(invoke.window().label() + " " + invoke.command());
      invoke.resolve("1");
      return true;
    });
  });
  // A second window supplies a key that is valid, but for another sender.
  h.open("panel-home__1");
  const std::string key = h.backend->window("main")->ipc_key;
  const std::string other_key = h.backend->window("panel-home__1")->ipc_key;
  for (const auto& k : {key, other_key}) {
    EXPECT_EQ(k.size(), kIpcKeyLength);
    EXPECT_EQ(k.find_first_not_of("0123456789abcdef"), std::string::npos) << k;
  }
  EXPECT_NE(key, other_key);

  const std::string call = R"({"cmd":"anything","args":{}})";
  // Changes one digit and leaves length and alphabet intact: "0" becomes "1", anything else
  // becomes "0". Used on the first and the last digit, it shows that the comparison covers the key
  // from end to end.
  auto flipped = [&](std::size_t at) {
    std::string k = key;
    k[at] = k[at] == '0' ? '1' : '0';
    return k;
  };
  std::string upper = key;
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  const std::string refused = rejected("IPC is not available to this page");
  // The key has to stand at the very front: behind the call, or after a space, it counts as
  // absent. Shortened keys and an empty message must be refused without reading past their end.
  for (const std::string& text : {call, other_key + call, flipped(0) + call, flipped(kIpcKeyLength - 1) + call,
                                  key.substr(0, kIpcKeyLength - 1) + call, key.substr(0, 8), std::string(),
                                  upper + call, call + key, " " + key + call}) {
    EXPECT_EQ(h.backend->post_raw("main", text), refused) << text;
  }
  // The right key does not make up for a foreign page; both checks have to pass.
  EXPECT_EQ(h.backend->post_raw("main", key + R"({"cmd":"plugin:app|version","args":{}})", "https://voram.gg/"),
            refused);
  EXPECT_TRUE(ran.empty());

  EXPECT_EQ(h.backend->post_raw("main", key + call), "R1");
  // The key is accepted here and the empty rest fails as JSON, hence the other answer.
  EXPECT_EQ(h.backend->post_raw("main", key), rejected("malformed IPC message"));
  EXPECT_EQ(h.backend->post_raw("panel-home__1", other_key + call), "R1");
  // Each call is run under the label of the window that posted it, and none of the refused ones
  // shows up.
  EXPECT_EQ(ran, (std::vector<std::string>{"main anything", "panel-home__1 anything"}));

  // A window made again under the same label has a new key: the old page's messages are refused.
  ASSERT_TRUE(h.backend->window("panel-home__1")->destroy());
  // Without a window there is no key to compare with, so this refusal has its own text.
  EXPECT_EQ(h.backend->post_raw("panel-home__1", other_key + call), rejected("the calling window is gone"));
  h.open("panel-home__1");
  EXPECT_NE(h.backend->window("panel-home__1")->ipc_key, other_key);
  EXPECT_EQ(h.backend->post_raw("panel-home__1", other_key + call), refused);
}

TEST(App, UnhandledCommandsAndMalformedMessagesAreRejected) {
  // Returning false tells the app that the command is not the handler's, which becomes the "not
  // found" answer.
  auto h = start_headless([](AppBuilder& b) { b.invoke_handler([](Invoke&) { return false; }); });
  EXPECT_EQ(h.call("main", "layout_gets"), rejected("Command layout_gets not found"));
  EXPECT_EQ(h.backend->invoke("main", "not json"), rejected("malformed IPC message"));
  EXPECT_EQ(h.backend->invoke("main", R"({"args":{}})"), rejected("malformed IPC message: no command name"));
  // Nesting: what a real call needs passes; a depth that would overflow the stack when the value is
  // written out again is refused before it is parsed. Brackets inside texts do not count.
  auto nested = [](int depth) { return std::string(depth, '[') + std::string(depth, ']'); };
  // "Command x not found" is the good outcome in these checks: the message was parsed and reached
  // the handler.
  EXPECT_EQ(h.backend->invoke("main", R"({"cmd":"x","args":{"p":)" + nested(500) + "}}"),
            rejected("Command x not found"));
  // The text ends in an escaped quote; a scan that took it for the closing quote would lose track
  // of what is inside the text.
  EXPECT_EQ(h.backend->invoke("main", R"({"cmd":"x","args":{"p":")" + std::string(100000, '[') + R"(\""}})"),
            rejected("Command x not found"));
  EXPECT_EQ(
      h.backend->invoke("main", R"({"cmd":"plugin:event|emit","args":{"event":"e","payload":)" + nested(200000) + "}}"),
      rejected("malformed IPC message: nested too deeply"));
  // Size: refused before it is parsed, so a huge value never costs the main thread its time.
  const std::string head = R"({"cmd":"x","args":{"p":")", tail = R"("}})";
  // Padded so that head, filling and tail together come to exactly kMaxIpcMessageBytes, the
  // largest size still let through.
  const std::string largest = head + std::string(kMaxIpcMessageBytes - head.size() - tail.size(), 'a') + tail;
  EXPECT_EQ(h.backend->invoke("main", largest), rejected("Command x not found"));
  // One space more is still valid JSON, so only the size can be the reason. The count in the
  // answer leaves out the window's key.
  EXPECT_EQ(h.backend->invoke("main", largest + " "),
            rejected("IPC message too large: " + std::to_string(kMaxIpcMessageBytes + 1) + " bytes, at most " +
                     std::to_string(kMaxIpcMessageBytes)));
}

TEST(App, AHandlerThatThrowsRejectsItsOwnCallOnly) {
  auto h = start_headless([](AppBuilder& b) {
    b.invoke_handler([](Invoke& invoke) -> bool {
      if (invoke.command() == "fails") throw std::runtime_error("out of range");
      // A thrown int has no text to pass on, so the answer names the command and gives no reason.
      if (invoke.command() == "fails oddly") throw 5;
      invoke.resolve("1");
      return true;
    });
  });
  EXPECT_EQ(h.call("main", "fails"), rejected("command fails failed: out of range"));
  EXPECT_EQ(h.call("main", "fails oddly"), rejected("command fails oddly failed"));
  // The same app still answers after both failures.
  EXPECT_EQ(h.call("main", "works"), resolved(1));
}

// A text with bytes that are not UTF-8 (a path, a system message) must not break the answer or
// the event: the bad bytes arrive as U+FFFD.
TEST(App, TextsThatAreNotUtf8ReachThePageWithReplacementCharacters) {
  auto h = start_headless([](AppBuilder& b) {
    b.invoke_handler([](Invoke& invoke) {
      invoke.reject("cannot read /home/\xff\xfe/layouts");
      return true;
    });
  });
  // Two bad bytes give two replacement characters, one for each.
  EXPECT_EQ(h.call("main", "layout_get"), rejected("cannot read /home/\uFFFD\uFFFD/layouts"));
  EXPECT_EQ(h.call("main", "plugin:event|listen", {{"event", "deep-link://new-url"}}), resolved(nullptr));
  // The literal is split before "b" because a hex escape takes in every hex digit that follows;
  // written in one piece, "b" would become part of the escape.
  h.app->handle().emit("deep-link://new-url", std::vector<std::string>{"voram://a\xff"
                                                                       "b"});
  // An event emitted from native code is queued for the main loop, so the page has nothing before
  // this runs.
  h.backend->run_pending();
  EXPECT_EQ(h.backend->window("main")->events,
            std::vector<std::string>{"{\"event\":\"deep-link://new-url\",\"payload\":[\"voram://a\uFFFDb\"]}"});
}

// A reply that notes when it is sent, so that the order of answers shows.
class LoggedReply : public IpcReply {
 public:
  // The log belongs to the test and must outlive the reply, which the app keeps until the call is
  // answered.
  LoggedReply(std::string name, std::vector<std::string>& log) : name_(std::move(name)), log_(log) {}
  void send(std::string) override { log_.push_back(name_ + " answered"); }

 private:
  std::string name_;
  std::vector<std::string>& log_;
};

TEST(App, CallsArrivingWhileAHandlerRunsANestedLoopWaitAndAreAnsweredInOrder) {
  std::vector<std::string> log;
  // Filled in after start_headless returns. The handler uses it while running "ceremony", which is
  // sent later still.
  HeadlessBackend* backend = nullptr;
  auto h = start_headless([&](AppBuilder& b) {
    b.invoke_handler([&](Invoke& invoke) {
      log.push_back("run " + invoke.command());
      if (invoke.command() == "ceremony") {
        // What a nested main loop (a modal dialog) lets through: other windows' calls arriving.
        for (const char* name : {"first", "second"}) {
          // Goes to the host directly, so that each call brings its own reply object; the panel's
          // key therefore has to be put in front by hand.
          backend->host->on_ipc_message("panel-home__x", "app://localhost/index.html",
                                        backend->window("panel-home__x")->ipc_key +
                                            nlohmann::json{{"cmd", name}, {"args", nlohmann::json::object()}}.dump(),
                                        std::make_unique<LoggedReply>(name, log));
        }
        // Stands in the log before "run first", which shows that the two calls were held back and
        // not run inside this one.
        log.push_back("ceremony ends");
      }
      invoke.resolve("null");
      return true;
    });
  });
  backend = h.backend;
  // The panel has to exist before "ceremony" is sent, because the handler reads its key.
  h.open("panel-home__x");
  h.backend->host->on_ipc_message("main", "app://localhost/index.html",
                                  h.backend->window("main")->ipc_key + R"({"cmd":"ceremony","args":{}})",
                                  std::make_unique<LoggedReply>("ceremony", log));
  // "first" arrives while "ceremony" runs, yet starts only once "ceremony" has been answered;
  // "second" waits for "first" in the same way.
  EXPECT_EQ(log, (std::vector<std::string>{"run ceremony", "ceremony ends", "ceremony answered", "run first",
                                           "first answered", "run second", "second answered"}));
}

// Work that waits on the keyring runs off the main thread: later calls are answered meanwhile,
// and the background answers come on the main thread, in the order their calls came.
TEST(App, CallsAnsweredInTheBackgroundLeaveTheMainThreadFreeAndKeepTheirOrder) {
  // The thread is kept beside the text, so that the end of the test can tell where each answer was
  // sent from.
  struct Answer {
    std::string text;
    std::thread::id thread;
  };
  std::map<std::string, Answer> answers;
  std::vector<std::string> order;
  class NotedReply : public IpcReply {
   public:
    NotedReply(std::string name, std::map<std::string, Answer>& answers, std::vector<std::string>& order)
        : name_(std::move(name)), answers_(answers), order_(order) {}
    void send(std::string text) override {
      // Map and list have no lock. That holds as long as answers are sent on the main thread,
      // which the last loop of the test checks.
      answers_[name_] = {std::move(text), std::this_thread::get_id()};
      order_.push_back(name_);
    }

   private:
    std::string name_;
    std::map<std::string, Answer>& answers_;
    std::vector<std::string>& order_;
  };
  std::promise<void> gate;
  // Shared, because several background jobs wait for the same signal, each through its own copy.
  std::shared_future<void> opened = gate.get_future().share();
  auto h = start_headless([&](AppBuilder& b) {
    b.invoke_handler([opened](Invoke& invoke) {
      // A copy, since the job below may still need the name after this handler has returned.
      const std::string command = invoke.command();
      if (command == "quick") {
        invoke.resolve("0");
      } else {
        invoke.answer_in_background([opened, command]() -> Result<std::string> {
          // Holds the job until the gate opens. If the work ran on the main thread, the test would
          // hang here, as the gate is opened there further down.
          opened.wait();
          // The three ways a job can end: an exception, a returned error and a value.
          if (command == "fails") throw std::runtime_error("keyring gone");
          if (command == "refused") return Error{"locked"};
          return std::string(command == "first" ? "1" : "2");
        });
      }
      return true;
    });
  });
  for (const char* name : {"first", "fails", "refused", "second", "quick"}) {
    h.backend->host->on_ipc_message(
        "main", "app://localhost/index.html",
        h.backend->window("main")->ipc_key + nlohmann::json{{"cmd", name}, {"args", nlohmann::json::object()}}.dump(),
        std::make_unique<NotedReply>(name, answers, order));
  }
  // The gate is still shut, so the call that came last is the only one answered.
  EXPECT_EQ(order, std::vector<std::string>{"quick"});
  gate.set_value();
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  // The time limit turns a lost answer into a failed comparison instead of an endless loop.
  while (order.size() < 5 && std::chrono::steady_clock::now() < give_up) {
    // Background results are delivered through the main loop, so without this call none of them
    // would arrive.
    h.backend->run_pending();
    std::this_thread::yield();
  }
  // The jobs are released together, but their answers keep the order first, fails, refused,
  // second.
  EXPECT_EQ(order, (std::vector<std::string>{"quick", "first", "fails", "refused", "second"}));
  EXPECT_EQ(answers["first"].text, resolved(1));
  EXPECT_EQ(answers["fails"].text, rejected("command fails failed: keyring gone"));
  EXPECT_EQ(answers["refused"].text, rejected("locked"));
  EXPECT_EQ(answers["second"].text, resolved(2));
  for (const auto& [name, answer] : answers) EXPECT_EQ(answer.thread, std::this_thread::get_id()) << name;
}

TEST(App, BuiltinsAreCheckedAgainstTheAccessTableFirst) {
  std::vector<std::string> opened;
  auto h = start_headless([&](AppBuilder& b) {
    // Stands in for the desktop: it notes the address instead of opening it, and reports success.
    b.plugin(std::make_unique<UrlOpener>([&](const std::string& url) {
      opened.push_back(url);
      return success();
    }));
  });
  h.open("panel-home__1");
  // Fits neither window pattern, so its call to show, which is in the table, is refused for the
  // label.
  h.open("other");
  struct Case {
    std::string label, command;
    nlohmann::json args;
    std::string reply;
  };
  const std::vector<Case> cases = {
      {"main", "plugin:app|version", {}, resolved("0.1.0-beta.7")},
      {"main", "plugin:app|name", {}, resolved("Voram")},
      {"panel-home__1",
       "plugin:window|set_size",
       {{"value", {{"type", "Logical"}, {"width", 500}, {"height", 400}}}},
       resolved(nullptr)},
      {"panel-home__1", "plugin:opener|open_url", {{"url", "https://voram.gg/x"}}, resolved(nullptr)},
      {"panel-home__1",
       "plugin:opener|open_url",
       {{"url", "https://voram.gg/%zz"}},
       rejected("not a valid address: https://voram.gg/%zz")},
      {"main",
       "plugin:opener|open_url",
       {{"url", "file:///etc/passwd"}},
       rejected("plugin:opener|open_url not allowed on window \"main\"")},
      {"other", "plugin:window|show", {}, rejected("plugin:window|show not allowed on window \"other\"")},
      {"main", "plugin:window|set_title", {}, rejected("plugin:window|set_title not allowed on window \"main\"")},
      {"main", "plugin:window|hide", {}, rejected("plugin:window|hide not allowed on window \"main\"")},
      {"main", "plugin:tray|new", {}, rejected("plugin:tray|new is not available on this platform")},
      {"main",
       "plugin:window|set_decorations",
       {{"value", "no"}},
       rejected("invalid args `value` for command `plugin:window|set_decorations`: invalid type: string \"no\", "
                "expected a boolean")},
  };
  for (const auto& c : cases) EXPECT_EQ(h.call(c.label, c.command, c.args), c.reply) << c.label << " " << c.command;
  // One address out of three: the malformed one and the one out of scope were not handed on.
  EXPECT_EQ(opened, std::vector<std::string>{"https://voram.gg/x"});
  // A reply of null does not show that anything happened, so the size is read from the window
  // itself.
  EXPECT_EQ(h.backend->window("panel-home__1")->size.width, 500);
}

TEST(App, WindowOperationsActOnTheCallingWindowInEitherUnit) {
  auto h = start_headless();
  // With a factor of 2 logical and physical numbers differ, so a mix-up of the units cannot pass
  // unseen.
  h.backend->monitor.scale_factor = 2;
  auto panel = h.open("panel-home__2");
  auto set = [&](const char* command, nlohmann::json value) {
    return h.call("panel-home__2", std::string("plugin:window|") + command, {{"value", value}});
  };
  EXPECT_EQ(set("set_position", {{"type", "Physical"}, {"x", 10}, {"y", 20}}), resolved(nullptr));
  EXPECT_EQ(h.call("panel-home__2", "plugin:window|outer_position"), resolved({{"x", 10}, {"y", 20}}));
  EXPECT_EQ(set("set_size", {{"type", "Logical"}, {"width", 100}, {"height", 50}}), resolved(nullptr));
  // Sizes are read back in physical pixels: 100 by 50 logical at factor 2 gives 200 by 100. The
  // position above was set in physical units and comes back unchanged.
  EXPECT_EQ(h.call("panel-home__2", "plugin:window|inner_size"), resolved({{"width", 200}, {"height", 100}}));
  // An unknown unit is an error that names the accepted ones; it is not taken as either of them.
  EXPECT_EQ(set("set_size", {{"type", "Inches"}, {"width", 1}, {"height", 1}}),
            rejected("invalid args `value` for command `plugin:window|set_size`: unknown variant \"Inches\", "
                     "expected `Logical` or `Physical`"));
  EXPECT_EQ(h.call("panel-home__2", "plugin:window|current_monitor"),
            resolved({{"name", "headless"},
                      {"position", {{"x", 0}, {"y", 0}}},
                      {"size", {{"width", 1920}, {"height", 1080}}},
                      {"scaleFactor", 2.0}}));
  EXPECT_EQ(h.call("panel-home__2", "plugin:window|show"), resolved(nullptr));
  EXPECT_TRUE(panel->visible);
  // No label is sent along with show, so the calling window is the one it acts on, and the main
  // window stays hidden.
  EXPECT_FALSE(h.backend->window("main")->visible);
}

TEST(App, EventsReachTheWindowsThatListenAndNativeListeners) {
  auto h = start_headless();
  h.open("panel-home__a");
  h.open("panel-home__b");
  std::vector<nlohmann::json> native;
  h.app->handle().listen("panel:close", [&](const nlohmann::json& payload) { native.push_back(payload); });
  // Panel b is left out on purpose: it sends the event below and, not listening, must get nothing
  // back.
  for (auto label : {"main", "panel-home__a"}) {
    EXPECT_EQ(h.call(label, "plugin:event|listen", {{"event", "panel:close"}}), resolved(nullptr));
  }
  EXPECT_EQ(
      h.call("panel-home__b", "plugin:event|emit", {{"event", "panel:close"}, {"payload", {{"instanceId", "a"}}}}),
      resolved(nullptr));
  h.backend->run_pending();
  const std::string message = R"({"event":"panel:close","payload":{"instanceId":"a"}})";
  EXPECT_EQ(h.backend->window("main")->events, std::vector<std::string>{message});
  EXPECT_EQ(h.backend->window("panel-home__a")->events, std::vector<std::string>{message});
  EXPECT_TRUE(h.backend->window("panel-home__b")->events.empty());
  ASSERT_EQ(native.size(), 1u);
  // A native listener is given the payload alone, while a page gets it wrapped with the event's
  // name.
  EXPECT_EQ(native[0], (nlohmann::json{{"instanceId", "a"}}));

  // emit_to reaches its target only; an unlistened window gets nothing more.
  h.call("main", "plugin:event|emit_to", {{"target", "panel-home__a"}, {"event", "panel:close"}, {"payload", 1}});
  // Delivers the payload 1 while panel a is still listening; the unlisten comes after it.
  h.backend->run_pending();
  h.call("panel-home__a", "plugin:event|unlisten", {{"event", "panel:close"}});
  h.app->handle().emit("panel:close", 2);  // native code, any thread: posted to the main loop
  h.backend->run_pending();
  // The first event and the payload 2. The one sent with emit_to was for panel a alone.
  EXPECT_EQ(h.backend->window("main")->events.size(), 2u);
  // Still the payload 1: after unlisten the 2 did not reach this window.
  EXPECT_EQ(h.backend->window("panel-home__a")->events.back(), R"({"event":"panel:close","payload":1})");
  // The native listener has the same two as the main window, so emit_to passes it by as well.
  EXPECT_EQ(native.size(), 2u);

  // A payload reaches the page with its members in the order they were built, not sorted.
  h.app->handle().emit("panel:close", nlohmann::ordered_json{{"identity", "u1"}, {"domain", "tree"}});
  h.backend->run_pending();
  EXPECT_EQ(h.backend->window("main")->events.back(),
            R"({"event":"panel:close","payload":{"identity":"u1","domain":"tree"}})");

  // A new document starts without listeners.
  h.app->on_page_started("main");
  h.app->handle().emit("panel:close", 3);
  h.backend->run_pending();
  // The three from before: the payload 3 was emitted after the page had started anew and is not
  // among them.
  EXPECT_EQ(h.backend->window("main")->events.size(), 3u);
}

TEST(App, ACloseRequestGoesToAListeningPageAndTheLastWindowEndsTheLoop) {
  auto h = start_headless();
  bool exited = false;
  h.app->handle().on_exit([&] { exited = true; });
  auto panel = h.open("panel-home__c");
  h.call("panel-home__c", "plugin:event|listen", {{"event", "window://close-requested"}});
  // With a page listening for it, close becomes a question to the page; the window stays until the
  // page calls destroy.
  EXPECT_EQ(h.call("panel-home__c", "plugin:window|close"), resolved(nullptr));
  EXPECT_FALSE(panel->destroyed);
  EXPECT_EQ(panel->events, std::vector<std::string>{R"({"event":"window://close-requested","payload":null})"});
  EXPECT_EQ(h.call("panel-home__c", "plugin:window|destroy"), resolved(nullptr));
  EXPECT_TRUE(panel->destroyed);
  // The app forgets the window as well, so its label no longer leads anywhere.
  EXPECT_FALSE(h.app->handle().window("panel-home__c"));

  // The main page does not listen for the event, so here close destroys the window at once.
  EXPECT_EQ(h.call("main", "plugin:window|close"), resolved(nullptr));
  EXPECT_TRUE(h.backend->window("main")->destroyed);
  // Losing the last window ends the loop through queued work, so the exit callback is checked
  // after this has run.
  h.backend->run_pending();
  EXPECT_TRUE(exited);
}

TEST(App, WindowLabelsFollowTheWindowLayersRule) {
  auto h = start_headless();
  // Uses each of the four allowed signs, along with digits and letters of both cases.
  EXPECT_TRUE(h.open("panel-home__0f8e-Aa:/_"));
  WindowOptions bad;
  bad.label = "panel-home__a b";
  // Both refusals come back as an error value with a text; nothing is thrown.
  EXPECT_EQ(h.app->create_window(bad).error(),
            "window label `panel-home__a b` is invalid: only letters, digits and the characters - / : _ are allowed");
  // The label is well formed this time, so the clash with the existing window is the reason.
  bad.label = "main";
  EXPECT_EQ(h.app->create_window(bad).error(), "a window with label `main` already exists");
}

TEST(App, NavigationStaysOnTheAppOriginAndClickedLinksGoToTheOpener) {
  std::vector<std::string> opened;
  auto h = start_headless([&](AppBuilder& b) {
    b.plugin(std::make_unique<UrlOpener>([&](const std::string& url) {
      opened.push_back(url);
      return success();
    }));
  });
  struct Case {
    std::string url;
    // allowed is the answer to the webview, whether it may load the address. It is false for an
    // address handed to the desktop too, so what was opened is checked separately.
    bool new_window, link_click, allowed;
  };
  // The app's own page is not loaded in a new window, nor is it passed to the opener. The host is
  // compared in full, so one that merely begins with "localhost" is foreign.
  const std::vector<Case> cases = {
      {"app://localhost/index.html", false, false, true},
      {"app://localhost/other", false, true, true},
      {"app://localhost/index.html", true, true, false},
      {"https://voram.gg/a", false, true, false},   // opened
      {"mailto:x@voram.gg", true, true, false},     // opened
      {"https://voram.gg/b", false, false, false},  // a script, not the user: not opened
      {"file:///etc/passwd", false, true, false},
      {"javascript:alert(1)", false, true, false},
      {"tel:+15551234", false, true, false},  // opened
      // Other schemes are neither loaded nor handed to the desktop.
      {"data:text/html,<p>x", false, true, false},
      {"voram://open?x=1", true, true, false},
      {"ftp://files.voram.gg/a", false, true, false},
      {"blob:app://localhost/1f2e", false, true, false},
      {"app://localhost.evil.test/index.html", false, true, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(h.app->on_navigation("main", {c.url, c.new_window, c.link_click}), c.allowed) << c.url;
  }
  // Compares the whole list, so an address opened twice, or one from a row not marked as opened,
  // fails here.
  EXPECT_EQ(opened, (std::vector<std::string>{"https://voram.gg/a", "mailto:x@voram.gg", "tel:+15551234"}));
}

TEST(App, ServesTheEmbeddedPageWithItsPolicy) {
  auto h = start_headless();
  auto page = h.app->on_app_request("/");
  // Tests the beginning only, which leaves room for a parameter such as a charset behind the type.
  EXPECT_EQ(page.content_type.rfind("text/html", 0), 0u);
  ASSERT_TRUE(page.content_security_policy);
  // A hash directly behind 'self' shows that the policy was completed for this page and not sent
  // as configured.
  EXPECT_NE(page.content_security_policy->find("script-src 'self' 'sha256-"), std::string::npos);
}

}  // namespace
}  // namespace voram::platform
