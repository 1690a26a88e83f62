// The layout commands through the dispatcher: their replies in wire order and the rejection texts
// of their arguments, the mutation reader's included.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <vector>

#include "layout/layout_store.h"
#include "layout/layout_test_support.h"
#include "lib/commands.h"
#include "platform/webview/headless_app.h"

namespace voram {
namespace {

using platform::testing::rejected;
using platform::testing::start_headless;

// Both tests manage a real `LayoutStore` over a scratch folder and reach it through
// `invoke_handler`. The first sends a sequence of calls to one store, so later cases see what
// earlier ones wrote and their order matters. The second runs in a child process: it lowers the
// memory limit so that reading a large file fails inside the store, then checks that the failed
// call is rejected and that the next one ends the process with code 101.
TEST(LayoutCommands, AnswerThroughTheDispatcher) {
  layout::testing::ScratchFolder scratch;
  auto h = start_headless([&](platform::AppBuilder& b) {
    b.manage(std::make_shared<layout::LayoutStore>(scratch.path())).invoke_handler(invoke_handler);
  });
  struct Case {
    std::string command;
    nlohmann::json args;
    std::string reply;
  };
  const std::string mutation_prefix = "invalid args `mutation` for command `layout_set`: ";
  // The first `layout_set` is based on revision 0 and moves the tree to 1, so the array form that
  // follows, again based on 0, gets a conflict carrying the stored tree. The panel state counts
  // its own revisions and also goes from 0 to 1. The rejected mutations change nothing: the last
  // `layout_get` still finds both at 1. Keys inside a stored value come back sorted, `a` before
  // `b`.
  const std::vector<Case> cases = {
      {"layout_get",
       {{"identity", "u1"}},
       R"(R{"tree":{"revision":0,"value":null},"panelState":{"revision":0,"value":{}}})"},
      {"layout_get",
       {{"identity", 5}},
       rejected("invalid args `identity` for command `layout_get`: invalid type: integer `5`, expected a string")},
      {"layout_get", nlohmann::json::object(),
       rejected("invalid args `identity` for command `layout_get`: command layout_get missing required key identity")},
      {"layout_set",
       {{"identity", "u1"}, {"mutation", {{"kind", "tree"}, {"value", {{"b", 1}, {"a", 2}}}, {"baseRevision", 0}}}},
       R"(R{"status":"ok","revision":1})"},
      {"layout_set",
       {{"identity", "u1"}, {"mutation", {"tree", nullptr, 0}}},
       R"(R{"status":"conflict","tree":{"revision":1,"value":{"a":2,"b":1}}})"},
      {"layout_set",
       {{"identity", "u1"}, {"mutation", {"panelState", "p1", {{"open", true}}}}},
       R"(R{"status":"ok","revision":1})"},
      {"layout_set",
       {{"identity", "u1"}},
       rejected("invalid args `mutation` for command `layout_set`: command layout_set missing required key mutation")},
      {"layout_set",
       {{"mutation", {"tree", nullptr, 0}}},
       rejected("invalid args `identity` for command `layout_set`: command layout_set missing required key identity")},
      {"layout_set",
       {{"identity", "u1"}, {"mutation", {"tree", nlohmann::json::object()}}},
       rejected(mutation_prefix + "invalid length 1, expected struct variant LayoutMutation::Tree with 2 elements")},
      {"layout_set",
       {{"identity", "u1"}, {"mutation", {{"kind", "floating"}}}},
       rejected(mutation_prefix + "unknown variant `floating`, expected `tree` or `panelState`")},
      {"layout_set",
       {{"identity", "u1"}, {"mutation", 5}},
       rejected(mutation_prefix + "invalid type: integer `5`, expected internally tagged enum LayoutMutation")},
      {"layout_set",
       {{"identity", "u1"}, {"mutation", {{"kind", "tree"}, {"value", 1}, {"baseRevision", -1}}}},
       rejected(mutation_prefix + "invalid value: integer `-1`, expected u64")},
      {"layout_get",
       {{"identity", "u1"}},
       R"(R{"tree":{"revision":1,"value":{"a":2,"b":1}},"panelState":{"revision":1,"value":{"p1":{"open":true}}}})"},
  };
  for (const auto& c : cases) EXPECT_EQ(h.call("main", c.command, c.args), c.reply) << c.command << " " << c.args;
}

// gcc names AddressSanitizer with a macro, clang with a feature.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kAddressSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
// The feature test has its own nested `#if` because a preprocessor without `__has_feature` could
// not parse it in the same condition as `defined`.
constexpr bool kAddressSanitizer = true;
#else
constexpr bool kAddressSanitizer = false;
#endif
#else
constexpr bool kAddressSanitizer = false;
#endif

// A failure while the store's lock is held (here: no memory left to read a large layout file)
// rejects that call; the store may be half changed, so the next layout command stops the program.
TEST(LayoutCommandsDeathTest, AFailureUnderTheStoreLockRejectsThatCallAndStopsTheNext) {
  if (kAddressSanitizer) GTEST_SKIP() << "AddressSanitizer's shadow memory does not fit under an address-space limit";
  layout::testing::ScratchFolder scratch;
  // 64 << 20 is 67108864 bytes of spaces, four times the 16 MiB of headroom left below, so reading
  // the file for `u1` cannot fit.
  layout::testing::write_file(scratch.path() / "u1.json", std::string(64 << 20, ' '));
  // The block runs in a child process, which keeps the lowered limit and the exit away from the
  // other tests. The limit is the present address space, the first field of `statm` in pages, plus
  // 16 MiB: with 50000 pages of 4096 bytes, 204800000 + 16777216 bytes. Just the soft limit is
  // lowered, so it can be raised again before the second call, which then cannot fail for lack of
  // memory.
  EXPECT_EXIT(
      {
        auto h = start_headless([&](platform::AppBuilder& b) {
          // The app is built before the limit drops, so start-up does not use the scarce headroom.
          b.manage(std::make_shared<layout::LayoutStore>(scratch.path())).invoke_handler(invoke_handler);
        });
        long pages = 0;
        std::ifstream("/proc/self/statm") >> pages;
        struct rlimit memory {};
        ::getrlimit(RLIMIT_AS, &memory);
        struct rlimit low = memory;
        low.rlim_cur = static_cast<rlim_t>(pages) * ::sysconf(_SC_PAGESIZE) + (16 << 20);
        ::setrlimit(RLIMIT_AS, &low);
        const std::string first = h.call("main", "layout_get", {{"identity", "u1"}});
        ::setrlimit(RLIMIT_AS, &memory);
        if (first != rejected("command layout_get failed: std::bad_alloc")) {
          // Another first answer is printed and ends the child with 1, which fails the expectation
          // of 101 and shows the text.
          std::fprintf(stderr, "first call answered %s\n", first.c_str());
          std::_Exit(1);
        }
        h.call("main", "layout_get", {{"identity", "u2"}});
        std::_Exit(0);
      },
      ::testing::ExitedWithCode(101), "^layout mutex poisoned\n$");
}

}  // namespace
}  // namespace voram
