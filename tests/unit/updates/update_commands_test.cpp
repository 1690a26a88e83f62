/*
 * Runs the channel and apply commands against a local feed and a temporary install root whose
 * updater is a script that logs its arguments. Tests that need a staged release publish one and
 * run the check worker, which fills the pending state that apply then takes. A successful apply
 * ends its process, so the tests run it in a child and judge it by its answer, its exit code and
 * the files it leaves.
 */
#include <unistd.h>

#include <chrono>
#include <regex>
#include <thread>

#include <gtest/gtest.h>

#include "layout/layout_store.h"
#include "platform/installer/installer.h"
#include "update_test_support.h"
#include "updates/update_check.h"
#include "updates/update_commands.h"

namespace voram::test {
namespace {

using platform::InstallLayout;

class UpdateCommands : public ::testing::Test {
 protected:
  void SetUp() override { InstallLayout::override_for_tests(root.root()); }
  void TearDown() override { InstallLayout::override_for_tests(std::nullopt); }

  // Stages the feed's release the way a check does.
  void stage() {
    ::testing::internal::CaptureStderr();
    // The worker is called directly, so staging is finished when this returns. The captured text
    // must match exactly, so a failed check or extra output on stderr fails here.
    updates::update_check_worker(app.handle);
    ASSERT_EQ(::testing::internal::GetCapturedStderr(), "update 0.1.0-beta.8 found, downloading\n");
  }

  // Declaration order matters: root reads the feed's certificate, key and address while it is
  // constructed, so feed must come first.
  UpdateFeed feed;
  InstallRoot root{feed};
  TestApp app;
};

TEST_F(UpdateCommands, ChannelChangesStartACheckOnTheChannelsFeed) {
  auto manifest_requests = [&](const std::string& folder) {
    auto r = feed.requests();
    return std::count(r.begin(), r.end(), "/" + folder + "/manifest.json");
  };
  // The channel starts as "stable", so setting "stable" changes nothing and must not cause a
  // request.
  auto set = [&](const char* name) {
    auto result = updates::set_update_channel(app.handle, *app.channel, name);
    ASSERT_TRUE(result.ok());
    EXPECT_EQ(result.serialise(), "null");
    EXPECT_EQ(updates::current_channel(*app.channel), name);
  };
  // A check reads the channel when its thread starts, so each change waits for its request.
  set("stable");
  set("beta");
  ASSERT_TRUE(eventually([&] { return manifest_requests("beta-linux-x64") == 1; }));
  set("beta");
  set("Beta");  // differs byte for byte
  // This request can only follow the last change, so by now the repeated "beta" has been handled
  // too.
  ASSERT_TRUE(eventually([&] { return manifest_requests("Beta-linux-x64") == 1; }));
  // An unwanted check cannot be waited for, so this pause gives one time to reach the log before
  // the counts are read.
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  EXPECT_EQ(manifest_requests("stable-linux-x64"), 0);
  EXPECT_EQ(manifest_requests("beta-linux-x64"), 1);
}

TEST_F(UpdateCommands, APoisonedChannelRefusesTheChangeAndStartsNoCheck) {
  poison(*app.channel);
  auto result = updates::set_update_channel(app.handle, *app.channel, "beta");
  ASSERT_FALSE(result.ok());
  EXPECT_EQ(result.error_text(), "channel state poisoned");
  // The value is still readable through the poisoned lock, and it shows that the refusal came
  // before any write.
  EXPECT_EQ(*app.channel->lock(), "stable");
}

// apply_update ends the process when it starts the updater; a refusal must answer instead.
ChildOutcome apply_in_child(TestApp& app) {
  // The text comes back only if apply_update returns, which is how a refusal is told from a
  // started updater.
  return run_in_child([&] {
    auto result = updates::apply_update(app.handle, *app.pending);
    return result.ok() ? std::string("ok") : result.error_text();
  });
}

TEST_F(UpdateCommands, ApplyAnswersWhenNothingIsStagedOrTheStateIsPoisoned) {
  EXPECT_EQ(apply_in_child(app).answer, "no update staged");
  // Poisoning comes second because nothing here undoes it.
  poison(*app.pending);
  EXPECT_EQ(apply_in_child(app).answer, "update state poisoned");
}

TEST_F(UpdateCommands, ApplyWritesTheLayoutsStartsTheInteractiveUpdaterWithRestartAndEnds) {
  feed.publish("stable-linux-x64", {});
  stage();
  ScratchFolder layouts;
  auto store = std::make_shared<layout::LayoutStore>(layouts.path());
  // apply_update receives only the handle and the pending state, so the store has to be registered
  // on the handle.
  app.handle.manage(store);
  store->set("user-1", {layout::LayoutMutation::Tree{{{"type", "leaf"}}, 0}});

  // The statement runs in a child process, so this one survives the exit. The empty pattern
  // accepts whatever the child prints.
  EXPECT_EXIT(updates::apply_update(app.handle, *app.pending), ::testing::ExitedWithCode(0), "");
  EXPECT_TRUE(fs::exists(layouts.path() / "user-1.json"));
  // Two starts are expected: the silent one made by this process while staging, and the one from
  // the child. The script writes its log on its own time, hence the polling.
  ASSERT_TRUE(eventually([&] { return root.updater_calls().size() == 2; }));
  auto calls = root.updater_calls();
  EXPECT_EQ(calls[0], "--release 0.1.0-beta.8 --wait-pid " + std::to_string(getpid()) + " --silent");
  std::smatch m;
  ASSERT_TRUE(std::regex_match(calls[1], m, std::regex("--release 0\\.1\\.0-beta\\.8 --wait-pid ([0-9]+) --restart")))
      << calls[1];
  EXPECT_NE(m[1].str(), std::to_string(getpid()));  // the child that applied it
}

TEST_F(UpdateCommands, AFailedApplyLeavesNothingStaged) {
  feed.publish("stable-linux-x64", {});
  stage();
  // The pending state still names the release after its folder is gone, so apply gets past the
  // staged test and fails on the missing download.
  fs::remove_all(root.root() / "packages" / "0.1.0-beta.8");

  // Both calls in one child: the first one's taking of the staged release is what the second sees.
  const ChildOutcome applied = run_in_child([&] {
    auto first = updates::apply_update(app.handle, *app.pending);
    auto second = updates::apply_update(app.handle, *app.pending);
    return (first.ok() ? "ok" : first.error_text()) + "|" + (second.ok() ? "ok" : second.error_text());
  });
  EXPECT_EQ(applied.answer, "the release 0.1.0-beta.8 has not been downloaded|no update staged");
}

}  // namespace
}  // namespace voram::test
