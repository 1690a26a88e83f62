// The deep-link facility: which argument lists it accepts, its current URL list, the
// announcement, and its built-in query.
#include <gtest/gtest.h>

#include "platform/desktop/deep_link.h"
#include "platform/webview/headless_app.h"
#include "test_support.h"

namespace voram::platform {
namespace {

using testing::resolved;
using testing::start_headless;

TEST(DeepLinks, AcceptsExactlyOneUrlOfAConfiguredScheme) {
  struct Case {
    std::vector<std::string> args;
    std::optional<std::string> accepted;
  };
  const Case cases[] = {
      {{"voram", "voram://oauth/callback?handoff=abc"}, "voram://oauth/callback?handoff=abc"},
      {{"voram", "VORAM://invite/Code"}, "voram://invite/Code"},
      {{"voram", "voram:opaque"}, "voram:opaque"},
      {{"voram"}, std::nullopt},
      {{}, std::nullopt},
      {{"voram", "voram://a", "voram://b"}, std::nullopt},
      {{"voram", "https://voram.gg/"}, std::nullopt},
      {{"voram", "not a url"}, std::nullopt},
      {{"voram", "voram://x/%zz"}, std::nullopt},
      {{"voram", "voram://x\xff"}, std::nullopt},
      {{"voram", "--automation"}, std::nullopt},
  };
  for (const auto& c : cases) {
    auto sink = std::make_shared<test::RecordingSink>();
    AppHandle app(std::make_shared<AppCore>(sink));
    DeepLinks links({"voram"});
    links.handle_args(app, c.args);
    std::string what = c.args.size() > 1 ? c.args[1] : "(no argument)";
    if (c.accepted) {
      ASSERT_EQ(links.current(), std::vector<std::string>{*c.accepted}) << what;
      ASSERT_EQ(sink->events().size(), 1u) << what;
      EXPECT_EQ(sink->events()[0].first, "deep-link://new-url");
      EXPECT_EQ(sink->events()[0].second, platform::EventPayload::array({*c.accepted}));
    } else {
      EXPECT_EQ(links.current(), std::nullopt) << what;
      EXPECT_TRUE(sink->events().empty()) << what;
    }
  }
}

TEST(DeepLinks, EachAcceptedListReplacesTheCurrentOne) {
  auto sink = std::make_shared<test::RecordingSink>();
  AppHandle app(std::make_shared<AppCore>(sink));
  DeepLinks links({"voram"});
  links.handle_args(app, {"voram", "voram://a"});
  links.handle_args(app, {"voram", "mailto:x@y"});
  EXPECT_EQ(links.current(), std::vector<std::string>{"voram://a"});
  links.handle_args(app, {"voram", "voram://b"});
  EXPECT_EQ(links.current(), std::vector<std::string>{"voram://b"});
  EXPECT_EQ(sink->events().size(), 2u);
  // Without schemes nothing is accepted.
  DeepLinks none({});
  none.handle_args(app, {"voram", "voram://a"});
  EXPECT_EQ(none.current(), std::nullopt);
}

TEST(DeepLinkFacility, ReadsTheLaunchArgumentsAndAnswersTheCurrentList) {
  auto h = start_headless([](AppBuilder& b) {
    b.plugin(std::make_unique<DeepLink>()).args({"/usr/bin/voram", "voram://oauth/callback?error=denied"});
  });
  auto links = h.app->handle().state<DeepLinks>();
  ASSERT_NE(links, nullptr);
  EXPECT_EQ(links->current(), std::vector<std::string>{"voram://oauth/callback?error=denied"});
  EXPECT_EQ(h.call("main", "plugin:deep-link|get_current"), resolved({"voram://oauth/callback?error=denied"}));

  auto plain = start_headless([](AppBuilder& b) { b.plugin(std::make_unique<DeepLink>()).args({"/usr/bin/voram"}); });
  EXPECT_EQ(plain.call("main", "plugin:deep-link|get_current"), resolved(nullptr));
}

}  // namespace
}  // namespace voram::platform
