/*
 * Runs whole update checks against an UpdateFeed and looks at what each leaves behind: the text on
 * standard error, the staged version, the event for the pages, the downloaded files and the call
 * of the updater. A test publishes a release, makes an InstallRoot, points InstallLayout at it,
 * then builds a TestApp and calls run_check. The worker runs on the test's own thread, so its
 * results can be read as soon as it returns. The updater is a separate process, so its log is
 * polled where a call is expected.
 */
#include <unistd.h>

#include <gtest/gtest.h>

#include "platform/installer/installer.h"
#include "platform/installer/update_release.h"
#include "update_test_support.h"
#include "updates/update_check.h"
#include "updates/update_state.h"

namespace voram::test {
namespace {

using platform::InstallLayout;

// Runs one check on this thread and returns what it wrote to standard error.
std::string run_check(TestApp& app) {
  ::testing::internal::CaptureStderr();
  updates::update_check_worker(app.handle);
  return ::testing::internal::GetCapturedStderr();
}

// Gives paths relative to packages, such as 0.1.0-beta.8/manifest.json, sorted because a directory
// is listed in no fixed order. The .claim lock file is no part of a release and is left out. The
// packages folder must exist, or the iterator throws.
std::vector<std::string> downloaded(const InstallRoot& root) {
  std::vector<std::string> names;
  for (const auto& e : fs::recursive_directory_iterator(root.root() / "packages"))
    if (e.is_regular_file() && e.path().filename() != ".claim")
      names.push_back(e.path().lexically_relative(root.root() / "packages").string());
  std::sort(names.begin(), names.end());
  return names;
}

class UpdateCheck : public ::testing::Test {
 protected:
  // Drops the override even after a failed assertion, so the next test does not start with this
  // one's install root.
  void TearDown() override { InstallLayout::override_for_tests(std::nullopt); }
  UpdateFeed feed;
};

TEST_F(UpdateCheck, StagesANewerReleaseAndHandsItToTheSilentUpdater) {
  FeedRelease release;
  feed.publish("stable-linux-x64", release);
  // Directly, and through an https redirect, which is followed.
  for (const std::string prefix : {"", "redirect-https/"}) {
    SCOPED_TRACE(prefix);
    // The prefix goes into the feed address given to the root, so the second round reaches the
    // same release through the redirect.
    InstallRoot root(feed, feed.base_url(prefix));
    InstallLayout::override_for_tests(root.root());
    TestApp app;

    EXPECT_EQ(run_check(app), "update 0.1.0-beta.8 found, downloading\n");
    EXPECT_EQ(app.staged_version(), "0.1.0-beta.8");
    ASSERT_EQ(app.events->events().size(), 1u);
    EXPECT_EQ(app.events->events()[0].first, "update://ready");
    EXPECT_EQ(app.events->events()[0].second, "0.1.0-beta.8");
    EXPECT_TRUE(eventually([&] { return !root.updater_calls().empty(); }));
    // The check ran in this process, so the updater is told to wait for the test's own pid.
    EXPECT_EQ(root.updater_calls(),
              std::vector<std::string>{"--release 0.1.0-beta.8 --wait-pid " + std::to_string(getpid()) + " --silent"});
    auto dir = root.root() / "packages" / "0.1.0-beta.8";
    EXPECT_EQ(downloaded(root), (std::vector<std::string>{"0.1.0-beta.8/manifest.json", "0.1.0-beta.8/manifest.sig",
                                                          "0.1.0-beta.8/" + release.package}));
    EXPECT_EQ(read_file(dir / release.package), release.package_bytes);
  }
}

TEST_F(UpdateCheck, NothingNewerOnTheFeedWritesNothingAndSendsNothing) {
  // The installed release is beta.7, so these are the same version, an earlier beta and an earlier
  // release; none of them counts as newer.
  for (const std::string version : {"0.1.0-beta.7", "0.1.0-beta.6", "0.0.9"}) {
    SCOPED_TRACE(version);
    FeedRelease release;
    release.version = version;
    feed.publish("stable-linux-x64", release);
    InstallRoot root(feed);
    InstallLayout::override_for_tests(root.root());
    TestApp app;

    EXPECT_EQ(run_check(app), "");
    EXPECT_EQ(app.staged_version(), std::nullopt);
    EXPECT_TRUE(app.events->events().empty());
    EXPECT_TRUE(downloaded(root).empty());
    EXPECT_TRUE(root.updater_calls().empty());
  }
}

TEST_F(UpdateCheck, RefusesWhatCannotBeTrusted) {
  // Declaring a hash lets a row disagree with the bytes it serves.
  auto hash_of = [](std::string bytes) { return std::optional(sha256_hex(bytes)); };
  struct Row {
    const char* name;
    std::string base_url;  // empty: the trusted feed
    std::string channel;
    FeedRelease release;  // published in stable-linux-x64
    const char* error;    // part of the refusal's text
  };
  // In the row longer than declared, 18 bytes are served while the size 9 and the hash both belong
  // to "a package", so the size limit has to refuse it. The channel beta/../stable would lead back
  // to the published feed if it were put into an address as it is, so the name itself has to be
  // refused.
  std::vector<Row> rows{
      {"unknown CA", feed.base_url_untrusted(), "stable", {}, "SSL certificate problem"},
      {"wrong host", feed.base_url_wrong_host(), "stable", {}, "127.0.0.1"},
      {"bad signature", "", "stable", {.signed_by_other_key = true}, "signature is not valid"},
      {"hash mismatch", "", "stable", {.declared_sha256 = hash_of("another package")}, "does not match its SHA-256"},
      {"redirect to http", feed.base_url("redirect-http/"), "stable", {}, "Protocol \"http\" not supported"},
      {"over the size cap", "", "stable", {.declared_size = platform::kMaxPackageBytes + 1}, "larger than"},
      {"longer than declared",
       "",
       "stable",
       {.package_bytes = "a package and more", .declared_size = 9, .declared_sha256 = hash_of("a package")},
       "larger than 9 bytes"},
      {"path in the package name", "", "stable", {.package = "../voram.tar.gz"}, "not a plain file name"},
      {"other channel in the manifest",
       "",
       "stable",
       {.channel = "beta"},
       "is for beta-linux-x64, not stable-linux-x64"},
      {"other platform in the manifest", "", "stable", {.platform = "win-x64"}, "is for stable-win-x64"},
      {"version not semantic", "", "stable", {.version = "0.2"}, "not a semantic version"},
      {"channel with a path", "", "beta/../stable", {}, "update channel is not a plain name"},
      {"channel with a query", "", "stable?x=1", {}, "update channel is not a plain name"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    // Rows that change just the address or the channel still publish a good release, so their
    // refusal cannot come from its content.
    feed.publish("stable-linux-x64", row.release);
    InstallRoot root(feed, row.base_url);
    InstallLayout::override_for_tests(root.root());
    TestApp app(row.channel);

    // A refusal while downloading comes after the line that announced the release.
    auto err = run_check(app);
    // Cuts the announcement up to and including its line break, so the checks below see the
    // refusal alone, whether it came before or during the download.
    if (err.starts_with("update 0.1.0-beta.8 found, downloading\n")) err.erase(0, err.find('\n') + 1);
    EXPECT_TRUE(err.starts_with("update check failed: ")) << err;
    EXPECT_NE(err.find(row.error), std::string::npos) << err;
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    EXPECT_EQ(app.staged_version(), std::nullopt);
    EXPECT_TRUE(app.events->events().empty());
    // A download that was refused halfway must not leave a partial file behind either.
    EXPECT_TRUE(downloaded(root).empty());
    EXPECT_TRUE(root.updater_calls().empty());
  }
}

// No override is set, so the layout is looked up for the test program itself, which no installer
// put in place.
TEST_F(UpdateCheck, ACopyThatWasNotInstalledFailsEveryCheck) {
  TestApp app;
  auto err = run_check(app);
  EXPECT_TRUE(err.starts_with("update check failed: this copy of Voram was not installed by its installer")) << err;
  EXPECT_TRUE(app.events->events().empty());
}

// The channel changes between the checks, so the second one reads the beta feed. Its beta.9 takes
// the place of beta.8 in the staging slot, while both events remain, in the order they were sent.
TEST_F(UpdateCheck, TheLastCheckToStageWinsAndEachSendsItsEvent) {
  feed.publish("stable-linux-x64", {});
  FeedRelease beta{.version = "0.1.0-beta.9", .channel = "beta", .package = "voram-0.1.0-beta.9.tar.gz"};
  feed.publish("beta-linux-x64", beta);
  InstallRoot root(feed);
  InstallLayout::override_for_tests(root.root());
  TestApp app;

  run_check(app);
  *app.channel->lock() = "beta";
  run_check(app);
  EXPECT_EQ(app.staged_version(), "0.1.0-beta.9");
  auto events = app.events->events();
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0].second, "0.1.0-beta.8");
  EXPECT_EQ(events[1].second, "0.1.0-beta.9");
}

TEST_F(UpdateCheck, PoisonedLocks) {
  feed.publish("stable-linux-x64", {});
  InstallRoot root(feed);
  InstallLayout::override_for_tests(root.root());

  // A poisoned channel reads as "stable".
  TestApp app("beta");
  // The app starts on beta, so reading stable shows the fallback and not the value it was given.
  poison(*app.channel);
  EXPECT_EQ(updates::current_channel(*app.channel), "stable");

  // A poisoned staging slot keeps nothing, but the page still hears of the release.
  poison(*app.pending);
  // The channel is still poisoned here, so the check reads stable, which is where the release was
  // published.
  EXPECT_EQ(run_check(app), "update 0.1.0-beta.8 found, downloading\n");
  EXPECT_FALSE(*app.pending->lock());
  ASSERT_EQ(app.events->events().size(), 1u);
  EXPECT_EQ(app.events->events()[0].second, "0.1.0-beta.8");
}

}  // namespace
}  // namespace voram::test
