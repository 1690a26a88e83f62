// The layout store's command sequences, its flush and the flush thread, with a recording sink.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <chrono>
#include <functional>
#include <limits>
#include <thread>

#include "layout/layout_file.h"
#include "layout/layout_store.h"
#include "layout_test_support.h"

namespace voram::layout {
namespace {

using nlohmann::json;
using testing::RecordingSink;
using testing::ScratchFolder;

// The base is the revision the change was made from; the store accepts the change only while that
// is still the current one.
LayoutMutation tree(json value, std::uint64_t base) { return {LayoutMutation::Tree{std::move(value), base}}; }
LayoutMutation panel(std::string id, json value) {
  return {LayoutMutation::PanelState{std::move(id), std::move(value)}};
}

// Gives 0 when the file cannot be examined, so a missing file does not look like an existing one.
ino_t inode_of(const std::filesystem::path& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 ? info.st_ino : 0;
}

// The members are built in the order they are declared, and later ones use earlier ones: the app
// takes the sink, the folder lies in the scratch folder and the store takes the folder. Nothing
// creates the layout folder beforehand, so its presence on disk is the work of the store or of the
// test itself.
class LayoutStoreTest : public ::testing::Test {
 protected:
  std::shared_ptr<RecordingSink> sink = std::make_shared<RecordingSink>();
  platform::AppHandle app{std::make_shared<platform::AppCore>(sink)};
  ScratchFolder scratch;
  std::filesystem::path folder = scratch.path() / "com.voram.desktop" / "layout";
  std::shared_ptr<LayoutStore> store = std::make_shared<LayoutStore>(folder);

  json get(const std::string& identity) { return layout_get(app, *store, identity).json(); }
  json set(const std::string& identity, LayoutMutation mutation) {
    return layout_set(app, *store, identity, std::move(mutation)).json();
  }
};

TEST_F(LayoutStoreTest, NewIdentityAnswersTheDefaultAndWritesNothing) {
  EXPECT_EQ(layout_get(app, *store, "u1").serialise(),
            R"({"tree":{"revision":0,"value":null},"panelState":{"revision":0,"value":{}}})");
  // Asking for an identity does not count as a change, so the flush finds nothing to write and
  // does not even create the folder.
  ASSERT_TRUE(store->flush());
  EXPECT_FALSE(std::filesystem::exists(folder));
  EXPECT_TRUE(sink->events().empty());
}

TEST_F(LayoutStoreTest, TreeChangesAreGuardedByTheRevision) {
  EXPECT_EQ(layout_set(app, *store, "u1", tree({{"root", "a"}}, 0)).serialise(), R"({"status":"ok","revision":1})");
  EXPECT_EQ(set("u1", tree({{"root", "b"}}, 1)), json::parse(R"({"status":"ok","revision":2})"));
  // A conflict carries the current tree and its revision, so the caller can go on from there
  // without asking again.
  const json conflict = json::parse(R"({"status":"conflict","tree":{"revision":2,"value":{"root":"b"}}})");
  EXPECT_EQ(layout_set(app, *store, "u1", tree({{"root", "stale"}}, 1)).serialise(), conflict.dump());
  // The base must match exactly: 7 is refused just like the outdated 1 while the revision is 2.
  EXPECT_EQ(set("u1", tree({{"root", "ahead"}}, 7)), conflict);
  EXPECT_EQ(get("u1")["tree"], conflict["tree"]);

  const auto events = sink->events();
  // Four changes were tried and two accepted; a refused one sends no event.
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0].first, "layout:changed");
  EXPECT_EQ(events[0].second.dump(), R"({"identity":"u1","domain":"tree","revision":1})");
  EXPECT_EQ(events[1].second["revision"], 2);
}

TEST_F(LayoutStoreTest, PanelStatesSetReplaceAndRemoveWithoutRevisionCheck) {
  // Null removes a panel's state. Removing one that was never set still counts as a change and
  // raises the revision to 1.
  EXPECT_EQ(set("u1", panel("p1", nullptr)), json::parse(R"({"status":"ok","revision":1})"));
  EXPECT_EQ(set("u1", panel("p1", {{"scroll", 1}})), json::parse(R"({"status":"ok","revision":2})"));
  EXPECT_EQ(set("u1", panel("p2", {1, 2})), json::parse(R"({"status":"ok","revision":3})"));
  EXPECT_EQ(set("u1", panel("p1", nullptr)), json::parse(R"({"status":"ok","revision":4})"));
  EXPECT_EQ(get("u1")["panelState"], json::parse(R"({"revision":4,"value":{"p2":[1,2]}})"));
  // The tree and the panel states have separate revisions, so four panel changes leave the tree's
  // at 0 and cannot make a pending tree change outdated.
  EXPECT_EQ(get("u1")["tree"]["revision"], 0);
  ASSERT_EQ(sink->events().size(), 4u);
  EXPECT_EQ(sink->events().front().second.dump(),
            R"({"identity":"u1","domain":"panelState","instanceId":"p1","revision":1})");
  ASSERT_TRUE(store->flush());
  // The file names the record "panel_state", while the answer to the web application above says
  // "panelState".
  EXPECT_EQ(testing::read_file(folder / "u1.json"),
            R"({"tree":{"revision":0,"value":null},"panel_state":{"revision":4,"value":{"p2":[1,2]}}})");
}

TEST_F(LayoutStoreTest, ManyChangesBetweenFlushesGiveOneWriteOfTheLastState) {
  for (std::uint64_t revision = 0; revision < 10; ++revision) {
    // Each step uses the revision the previous one returned, so all ten are accepted: base 0 gives
    // 1, base 9 gives 10.
    EXPECT_EQ(set("u1", tree({{"step", revision}}, revision))["revision"], revision + 1);
  }
  // Events are sent with each change and do not wait for a flush.
  EXPECT_EQ(sink->events().size(), 10u);
  ASSERT_TRUE(store->flush());
  const auto file = folder / "u1.json";
  EXPECT_EQ(parse_layout_file(testing::read_file(file)).value().tree.value, json({{"step", 9}}));
  // Every write replaces the file, so an unchanged inode means no further write.
  const ino_t written = inode_of(file);
  // Nothing has changed since the last flush, so this one must leave the file alone.
  ASSERT_TRUE(store->flush());
  EXPECT_EQ(inode_of(file), written);
}

TEST_F(LayoutStoreTest, ARestartAnswersTheStoredLayoutAndContinuesItsRevisions) {
  set("u1", tree({{"root", {{"kind", "leaf"}}}}, 0));
  set("u1", panel("p1", "state"));
  ASSERT_TRUE(store->flush());
  // A second store on the same folder has nothing in memory, so what it answers comes from the
  // file.
  LayoutStore restarted(folder);
  EXPECT_EQ(to_web_json(restarted.get("u1")).dump(), layout_get(app, *store, "u1").serialise());
  // The stored revision is 1, so a change based on 1 is accepted and gives 2. Had the numbering
  // started again at 0, this would be a conflict.
  auto outcome = restarted.set("u1", tree(nullptr, 1));
  EXPECT_EQ(to_json(outcome.result).dump(), R"({"status":"ok","revision":2})");
}

TEST_F(LayoutStoreTest, ARevisionAtItsLargestValueRefusesChangesInsteadOfWrapping) {
  const std::uint64_t max = std::numeric_limits<std::uint64_t>::max();
  IdentityLayout full;
  full.tree = {max, "kept"};
  full.panel_state = {max, json::object()};
  // The file is written before the store is first asked for this identity, so the store begins
  // with both revisions at their largest value.
  ASSERT_TRUE(write_identity_layout(Result<std::filesystem::path>(folder), "u1", full).ok());
  const json conflict{{"status", "conflict"}, {"tree", {{"revision", max}, {"value", "kept"}}}};
  // The base matches the current revision, so only the missing room for another one refuses the
  // change. Adding 1 would wrap to 0, and an old change based on a low revision could then be
  // accepted.
  EXPECT_EQ(set("u1", tree("new", max)), conflict);
  // A panel change has no base to compare, yet it gets the same conflict answer with the tree in
  // it, because its own revision is full too.
  EXPECT_EQ(set("u1", panel("p1", 1)), conflict);
  EXPECT_TRUE(sink->events().empty());
  EXPECT_EQ(get("u1")["panelState"]["value"], json::object());
}

TEST_F(LayoutStoreTest, AFailedFlushReportsOnceAndRetriesUntilItSucceeds) {
  struct rlimit file_size {};
  // The limit applies to the whole process, so the original is kept here and put back by the last
  // case.
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &file_size), 0);
  const std::filesystem::path data = scratch.path() / "com.voram.desktop";
  struct Case {
    const char* what;
    std::function<void()> fail, mend;
  };
  const Case cases[] = {
      {"a file where the data folder should be", [&] { testing::write_file(data, "not a folder"); },
       [&] { std::filesystem::remove(data); }},
      {"a folder where the layout file should be",
       [&] { std::filesystem::create_directories(folder / "u1.json" / "in-the-way"); },
       [&] { std::filesystem::remove_all(folder / "u1.json"); }},
      // A full disk or a quota: the write itself fails, every time in the same way.
      {"a file size limit below the layout's size",
       [&] {
         ::signal(SIGXFSZ, SIG_IGN);
         // The signal is ignored first, because going over the file size limit would otherwise end
         // the process; ignored, it lets the write fail with an error.
         struct rlimit low = file_size;
         low.rlim_cur = 4096;
         ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &low), 0);
       },
       [&] {
         ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &file_size), 0);
         ::signal(SIGXFSZ, SIG_DFL);
       }},
  };
  // The revision runs on across the cases, since the store keeps its state in memory even when the
  // file is removed between them.
  std::uint64_t revision = 0;
  for (const Case& c : cases) {
    // At a little over 65536 bytes the value is far above the 4096-byte limit of the last case,
    // and the name in front makes it different in each case.
    const std::string value = c.what + std::string(64 << 10, '.');
    set("u1", tree(value, revision++));
    c.fail();
    ::testing::internal::CaptureStderr();
    // Three flushes meet the same failure. Each still returns true, so the result does not tell
    // whether a file was written; the captured lines do.
    ASSERT_TRUE(store->flush());
    ASSERT_TRUE(store->flush());
    ASSERT_TRUE(store->flush());
    const std::string lines = ::testing::internal::GetCapturedStderr();
    c.mend();
    EXPECT_EQ(lines.rfind("layout: flush failed for u1: ", 0), 0u) << c.what << ": " << lines;
    // One line for three failed flushes: repeating the same failure adds nothing to the log.
    EXPECT_EQ(std::count(lines.begin(), lines.end(), '\n'), 1) << c.what << ": " << lines;
    // The failed write leaves no temporary file behind; the next flush writes the kept change.
    if (std::filesystem::is_directory(folder)) {
      // The obstacle is gone by now, so anything still in the folder would be left over from the
      // failed writes.
      EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), {}), 0) << c.what;
    }
    // No new change was made, so this succeeds only because the store still holds the failed one
    // as unwritten.
    ASSERT_TRUE(store->flush());
    EXPECT_EQ(parse_layout_file(testing::read_file(folder / "u1.json")).value().tree.value, value) << c.what;
    // The next case starts without a file, which also leaves the name free for the folder that the
    // second case puts there.
    std::filesystem::remove(folder / "u1.json");
  }
}

TEST_F(LayoutStoreTest, AnIdentityThatIsNoFileNameLivesInMemoryOnly) {
  EXPECT_EQ(set("../u1", tree("x", 0))["status"], "ok");
  EXPECT_EQ(get("../u1")["tree"]["value"], "x");
  ::testing::internal::CaptureStderr();
  // The change is accepted and answered from memory; only at the flush does it turn out that this
  // identity has no file.
  ASSERT_TRUE(store->flush());
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "layout: flush failed for ../u1: the identity is not a plain file name\n");
  // This is where the file would end up if the identity were simply joined to the layout folder.
  EXPECT_FALSE(std::filesystem::exists(scratch.path() / "com.voram.desktop" / "u1.json"));
}

TEST_F(LayoutStoreTest, TheFlushThreadWritesChangesWithinAPeriod) {
  // The flush thread and the flush at exit are given only the app, so the store is registered with
  // it before the thread starts.
  app.manage(store);
  spawn_layout_flush(app);
  set("u1", tree({{"root", nullptr}}, 0));
  const auto file = folder / "u1.json";
  // Waiting for the file with a limit keeps the test quick when the thread is prompt and lets it
  // fail, not hang, when nothing is written.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(3);
  while (!std::filesystem::exists(file) && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  // The file appears under its name only by a rename of the finished data, so as soon as it exists
  // it can be read in full.
  EXPECT_EQ(testing::read_file(file),
            R"({"tree":{"revision":1,"value":{"root":null}},"panel_state":{"revision":0,"value":{}}})");

  // The flush at exit writes at once, whatever the thread's timing.
  set("u1", tree("last", 1));
  EXPECT_TRUE(flush_layouts(app));
  EXPECT_EQ(parse_layout_file(testing::read_file(file)).value().tree.value, "last");
}

}  // namespace
}  // namespace voram::layout
