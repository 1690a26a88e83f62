/*
 * Tests the installing half of updates: the hook that runs when the program starts, and the
 * separate updater program that unpacks a downloaded release and makes it current. A test that
 * needs a release publishes it on an UpdateFeed, makes an InstallRoot for that feed and has
 * download() stage the release under packages. Hook tests then point InstallLayout at the root,
 * while updater tests start the updater program found in it. Results are read from exit codes,
 * error text, the version folders and the logs of calls.
 */
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <regex>
#include <sstream>
#include <thread>

#include <gtest/gtest.h>

#include "platform/installer/installer.h"
#include "platform/installer/installer_process.h"
#include "platform/installer/update_manager.h"
#include "platform/installer/update_release.h"
#include "update_test_support.h"

namespace voram::test {
namespace {

using platform::InstallLayout;

// Downloads the feed's release into `root` the way a check does.
void download(const InstallRoot& root, const UpdateFeed& feed) {
  auto layout = InstallLayout::at(root.root());
  // A fatal assertion needs a function that returns void, and it leaves this helper rather than
  // the calling test.
  ASSERT_TRUE(layout);
  auto manager = platform::UpdateManager::create(feed.base_url() + "stable-linux-x64", layout.value());
  ASSERT_TRUE(manager) << manager.error();
  auto found = manager.value().check_for_updates();
  // The outer result says whether the check worked, the inner one whether it found a newer
  // release.
  ASSERT_TRUE(found && found.value()) << (found ? "nothing newer" : found.error());
  auto status = manager.value().download_update(*found.value());
  ASSERT_TRUE(status) << status.error();
}

// Starts argv[0] in a child process and returns its pid at once; the caller has to wait for it.
// The first argument must be a path, because execv does not search PATH. If execv fails, the child
// ends with 127 through _exit, so it does not carry on as a second copy of the test.
pid_t start(const std::vector<std::string>& argv) {
  pid_t pid = fork();
  if (pid == 0) {
    std::vector<char*> args;
    for (auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execv(args[0], args.data());
    _exit(127);
  }
  return pid;
}

// Reaps the child. One ended by a signal gives -1, so it cannot be taken for a success.
int wait_exit_code(pid_t pid) {
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A file that does not exist yet reads as empty text and gives no lines, so a log can be polled
// before its first entry is written.
std::vector<std::string> lines_of(const fs::path& file) {
  std::vector<std::string> lines;
  std::istringstream in(read_file(file));
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

class StartupHook : public ::testing::Test {
 protected:
  // The override would outlive the test, so it is dropped here, where it also happens after a
  // failed assertion.
  void TearDown() override { InstallLayout::override_for_tests(std::nullopt); }
  // An ordinary launch's hook, in a child process: the hook may end the process.
  static ChildOutcome run_hook() {
    // The forked child inherits the layout override, so a test sets it before it calls run_hook.
    // The returned flag then tells whether the hook let the launch go on.
    return run_in_child([] {
      char program[] = "voram";
      char* argv[] = {program, nullptr};
      platform::run_installer_startup_hook(1, argv);
      return std::string();
    });
  }
};

// EXPECT_EXIT runs each launch in its own child process, so the loop goes on to the next event
// after the hook has ended that child with 0.
TEST_F(StartupHook, InstallerEventLaunchesEndAtOnce) {
  for (const char* event : {"--voram-install", "--voram-updated", "--voram-obsolete", "--voram-uninstall"}) {
    char program[] = "voram", version[] = "0.1.0-beta.8";
    char* argv[] = {program, const_cast<char*>(event), version, nullptr};
    EXPECT_EXIT(platform::run_installer_startup_hook(3, argv), ::testing::ExitedWithCode(0), "") << event;
  }
}

TEST_F(StartupHook, AnOrdinaryLaunchGoesOn) {
  EXPECT_TRUE(run_hook().returned) << "a development copy: not installed";
  UpdateFeed feed;
  InstallRoot root(feed);
  InstallLayout::override_for_tests(root.root());
  EXPECT_TRUE(run_hook().returned) << "installed, nothing downloaded";
  EXPECT_TRUE(root.updater_calls().empty());
}

// The launch under a claim has to come first, because the second one applies the release.
TEST_F(StartupHook, AReleaseLeftByAnEarlierRunIsAppliedWithARestart) {
  UpdateFeed feed;
  feed.publish("stable-linux-x64", {});
  InstallRoot root(feed);
  download(root, feed);
  InstallLayout::override_for_tests(root.root());

  {
    // While an updater waits for it, the release is that updater's.
    auto claim = platform::FileLock::acquire(root.root() / "packages" / ".claim", platform::FileLock::Mode::shared);
    // This process holds the shared lock until the block ends, so the hook in the child meets a
    // release that is taken and lets the launch go on.
    ASSERT_TRUE(claim);
    EXPECT_TRUE(run_hook().returned);
    EXPECT_TRUE(root.updater_calls().empty());
  }
  // The claim is gone with its block, so the same hook now hands the release to an updater and
  // ends the process.
  const ChildOutcome applied = run_hook();
  ASSERT_FALSE(applied.returned);
  EXPECT_EQ(applied.exit_code, 0);
  // The updater is a process of its own and may log its call after the hook's process has ended,
  // hence the polling.
  ASSERT_TRUE(eventually([&] { return !root.updater_calls().empty(); }));
  // ChildOutcome carries no pid, so the pattern accepts a run of digits after --wait-pid.
  EXPECT_TRUE(std::regex_match(root.updater_calls()[0],
                               std::regex("--release 0\\.1\\.0-beta\\.8 --wait-pid [0-9]+ --silent --restart")))
      << root.updater_calls()[0];
}

TEST_F(StartupHook, ADamagedLeftOverReleaseIsIgnoredSilently) {
  UpdateFeed feed;
  FeedRelease release;
  feed.publish("stable-linux-x64", release);
  InstallRoot root(feed);
  download(root, feed);
  // Written after the download was accepted, so the manifest still describes the earlier bytes.
  write_file(root.root() / "packages" / "0.1.0-beta.8" / release.package, "a packagE");
  InstallLayout::override_for_tests(root.root());

  const ChildOutcome hook = run_hook();
  EXPECT_TRUE(hook.returned) << "ended with " << hook.exit_code;
  EXPECT_EQ(hook.stderr_text, "");
  EXPECT_TRUE(root.updater_calls().empty());
}

// The real updater on a temporary install root, with a package that holds a stand-in program.
class Updater : public ::testing::Test {
 protected:
  // Packs a shell script as the program beside the real updater, publishes the archive and
  // downloads it. Each test thus starts with beta.8 staged and beta.7 current.
  void SetUp() override {
    ScratchFolder content;
    // The script appends its version and its arguments to a log in the install root, so the tests
    // can see which program was started, how, and in what order.
    write_file(content.path() / "voram",
               "#!/bin/sh\necho \"0.1.0-beta.8 $*\" >> \"" + (root.root() / "program-calls.log").string() + "\"\n",
               true);
    fs::copy_file(VORAM_UPDATER_PROGRAM, content.path() / "voram-updater");
    shell("tar -czf " + (content.path() / "package.tar.gz").string() + " -C " + content.path().string() +
          " voram voram-updater");
    // The bytes are kept in memory because the scratch folder goes away when SetUp ends. This must
    // come before publish, which describes the package it is given.
    release.package_bytes = read_file(content.path() / "package.tar.gz");
    feed.publish("stable-linux-x64", release);
    download(root, feed);
  }

  // Builds the command line around the updater of the installed beta.7, not the one inside the
  // package; nothing is started here.
  std::vector<std::string> updater(std::vector<std::string> args) {
    args.insert(args.begin(), (root.version_dir("0.1.0-beta.7") / "voram-updater").string());
    return args;
  }
  std::vector<std::string> program_calls() { return lines_of(root.root() / "program-calls.log"); }

  UpdateFeed feed;
  FeedRelease release;
  // Declared after feed because members are built in the order of their declaration, and this one
  // is given the feed.
  InstallRoot root{feed, "", true};
};

// Two updaters wait for one program and one release. After it ends, a single install must take
// place, and the updater that comes second must still end with 0.
TEST_F(Updater, WaitsForTheProgramThenInstallsOnceSwitchesAndRestarts) {
  write_file(root.root() / "packages" / "0.1.0-beta.6" / "manifest.json", "{}");  // an old download
  write_file(root.root() / "versions" / ".incoming-x1y2z3" / "voram", "");        // an interrupted unpacking
  // Plays the running program; 30 seconds outlast the checks made while the updaters wait.
  pid_t program = start({"/bin/sleep", "30"});
  // The check's silent request and the interactive one of apply_update, for one release.
  pid_t silent = start(updater({"--release", "0.1.0-beta.8", "--wait-pid", std::to_string(program), "--silent"}));
  pid_t interactive = start(updater({"--release", "0.1.0-beta.8", "--wait-pid", std::to_string(program), "--restart"}));
  // Gives both updaters time to start, so that the next two checks would catch one that did not
  // wait.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_EQ(root.current(), "versions/0.1.0-beta.7");  // still waiting
  EXPECT_FALSE(fs::exists(root.version_dir("0.1.0-beta.8")));

  kill(program, SIGTERM);
  // Reaps the program. Until then the killed child remains as a zombie and its pid still exists,
  // so an updater that looks for the pid could go on waiting.
  waitpid(program, nullptr, 0);
  EXPECT_EQ(wait_exit_code(silent), 0);
  EXPECT_EQ(wait_exit_code(interactive), 0);

  EXPECT_EQ(root.current(), "versions/0.1.0-beta.8");
  EXPECT_TRUE(fs::exists(root.version_dir("0.1.0-beta.8") / "voram-updater"));
  // A finished install also clears the packages folder and the unpacking that was cut short, not
  // just its own download.
  EXPECT_FALSE(fs::exists(root.root() / "packages" / "0.1.0-beta.8"));
  EXPECT_FALSE(fs::exists(root.root() / "packages" / "0.1.0-beta.6"));
  EXPECT_FALSE(fs::exists(root.root() / "versions" / ".incoming-x1y2z3"));
  ASSERT_TRUE(eventually([&] { return program_calls().size() == 3; }));
  // Leaves time for a fourth line, which a second install or a second restart would write.
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  // First the new program runs its update step, then the old one is told that it is obsolete, then
  // the new one restarts without arguments. The last line ends in the space that the script puts
  // before its arguments.
  EXPECT_EQ(program_calls(), (std::vector<std::string>{"0.1.0-beta.8 --voram-updated 0.1.0-beta.8",
                                                       "0.1.0-beta.7 --voram-obsolete 0.1.0-beta.8", "0.1.0-beta.8 "}));
}

// The download already accepted this package, so the refusal shows that the updater checks it
// again before it installs.
TEST_F(Updater, RefusesAPackageChangedAfterStaging) {
  auto package = root.root() / "packages" / "0.1.0-beta.8" / release.package;
  auto bytes = read_file(package);
  // Flipping one bit keeps the size the same, so the hash has to catch the change.
  bytes[bytes.size() / 2] ^= 1;
  write_file(package, bytes);
  // A child that has ended and been reaped leaves a pid with no process behind it, so the updater
  // has nothing to wait for.
  pid_t ended = start({"/bin/true"});
  waitpid(ended, nullptr, 0);

  ::testing::internal::CaptureStderr();
  auto code =
      platform::run_and_wait(updater({"--release", "0.1.0-beta.8", "--wait-pid", std::to_string(ended), "--silent"}));
  auto err = ::testing::internal::GetCapturedStderr();
  ASSERT_TRUE(code);
  EXPECT_EQ(code.value(), 1);
  EXPECT_NE(err.find("does not match its manifest"), std::string::npos) << err;
  EXPECT_EQ(root.current(), "versions/0.1.0-beta.7");
  EXPECT_FALSE(fs::exists(root.version_dir("0.1.0-beta.8")));
  EXPECT_TRUE(program_calls().empty());
}

TEST_F(Updater, HoldsOnToThePackageItVerified) {
  auto layout = InstallLayout::at(root.root());
  ASSERT_TRUE(layout);
  auto trust = platform::update_trust(layout.value());
  ASSERT_TRUE(trust) << trust.error();
  // The result carries the open package file along with the verdict, and the reads below go
  // through that descriptor.
  auto staged = platform::verify_staged_release(layout.value(), "0.1.0-beta.8", trust.value());
  ASSERT_TRUE(staged) << staged.error();

  // Another file renamed over the package after the check is not what the installer reads.
  auto package = root.root() / "packages" / "0.1.0-beta.8" / release.package;
  write_file(package.string() + ".other", "another package");
  // A rename changes which file the name leads to, while the open descriptor stays with the old
  // one. Writing into the package in place would instead change what the descriptor reads.
  fs::rename(package.string() + ".other", package);
  // Sixteen bytes more than the package, so that a longer file would show up instead of being cut
  // to the expected length.
  std::string bytes(release.package_bytes.size() + 16, '\0');
  // Reads from offset 0 wherever the verification left the file position.
  auto n = pread(staged.value().package_file.fd(), bytes.data(), bytes.size(), 0);
  ASSERT_GE(n, 0);
  bytes.resize(static_cast<std::size_t>(n));
  EXPECT_EQ(bytes, release.package_bytes);

  // A package that is a link to somewhere else is not read at all.
  fs::remove(package);
  write_file(root.root() / "elsewhere.tar.gz", release.package_bytes);
  // The link leads to the right bytes, so the refusal must come from its being a link and not from
  // its content.
  fs::create_symlink(root.root() / "elsewhere.tar.gz", package);
  auto linked = platform::verify_staged_release(layout.value(), "0.1.0-beta.8", trust.value());
  ASSERT_FALSE(linked);
  EXPECT_NE(linked.error().find("cannot be read"), std::string::npos) << linked.error();
}

// A release becomes current only when its own program is a file of the package and has run its
// update step; otherwise the running release stays and the updater says why.
TEST(UpdaterChecks, AProgramThatIsALinkOrFailsItsUpdateStepIsNotInstalled) {
  UpdateFeed feed;
  struct Row {
    const char* name;
    std::function<void(const fs::path& voram)> make;
    const char* says;
  };
  // The script in the last row names an interpreter that does not exist, so it cannot start, and
  // the expected text leaves out an exit code.
  const Row rows[] = {
      {"a link to another program", [](const fs::path& voram) { fs::create_symlink("/bin/true", voram); },
       "the package has no program voram"},
      {"an update step that fails",
       [](const fs::path& voram) { write_file(voram, "#!/bin/sh\n[ \"$1\" = --voram-updated ] && exit 3\n", true); },
       "failed its --voram-updated step (exit code 3)"},
      {"a program that cannot start", [](const fs::path& voram) { write_file(voram, "#!/nonexistent/sh\n", true); },
       "failed its --voram-updated step"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    ScratchFolder content;
    row.make(content.path() / "voram");
    fs::copy_file(VORAM_UPDATER_PROGRAM, content.path() / "voram-updater");
    // Without -h, tar stores a symbolic link as a link, so the first row's package holds the link
    // and not a copy of /bin/true.
    shell("tar -czf " + (content.path() / "package.tar.gz").string() + " -C " + content.path().string() +
          " voram voram-updater");
    InstallRoot root(feed, "", true);
    FeedRelease release;
    release.package_bytes = read_file(content.path() / "package.tar.gz");
    feed.publish("stable-linux-x64", release);
    download(root, feed);

    pid_t ended = start({"/bin/true"});
    waitpid(ended, nullptr, 0);
    ::testing::internal::CaptureStderr();
    auto code = platform::run_and_wait({(root.version_dir("0.1.0-beta.7") / "voram-updater").string(), "--release",
                                        "0.1.0-beta.8", "--wait-pid", std::to_string(ended), "--silent"});
    const std::string err = ::testing::internal::GetCapturedStderr();
    ASSERT_TRUE(code);
    EXPECT_EQ(code.value(), 1);
    EXPECT_NE(err.find("voram-updater: installing 0.1.0-beta.8 failed: "), std::string::npos) << err;
    EXPECT_NE(err.find(row.says), std::string::npos) << err;
    EXPECT_EQ(root.current(), "versions/0.1.0-beta.7");
    // fs::exists on a path follows links and would call a dangling one absent; symlink_status
    // looks at the entry itself.
    EXPECT_FALSE(fs::exists(fs::symlink_status(root.version_dir("0.1.0-beta.8"))));
  }
}

// A signed package is trusted for its content, yet unpacking it must never write outside the
// new version folder, whatever names its members carry.
TEST(UpdaterUnpacking, NothingLandsOutsideTheVersionFolder) {
  UpdateFeed feed;
  ScratchFolder scratch;
  const fs::path content = scratch.path() / "content", outside = scratch.path() / "outside";
  write_file(content / "voram", "#!/bin/sh\n", true);
  fs::copy_file(VORAM_UPDATER_PROGRAM, content / "voram-updater");
  fs::create_directories(outside);
  fs::create_symlink(outside, content / "link");
  struct Row {
    const char* name;
    std::string members;  // besides the two programs; tar runs in `content` with -P
    fs::path escaped;     // where a member would land if it escaped; absolute, or within the install root
  };
  // A member named ../outside/dotdot, unpacked in a folder directly under versions, would land in
  // versions/outside/dotdot. In the last row the link is packed before the member that goes
  // through it, so an unpacker that follows links would write into outside.
  const Row rows[] = {
      {"parent folder", "../outside/dotdot", "versions/outside/dotdot"},
      {"absolute path", (outside / "absolute").string(), outside / "absolute"},
      {"through a link in the package", "link link/through-link", outside / "through-link"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    InstallRoot root(feed, "", true);
    // The members exist while the package is made, and are gone before it is unpacked.
    for (const char* name : {"dotdot", "absolute", "through-link"}) write_file(outside / name, "member");
    FeedRelease release;
    // -P keeps the leading slash and the parent steps in the member names, which tar would
    // otherwise strip.
    shell("cd " + content.string() + " && tar -czPf ../package.tar.gz voram voram-updater " + row.members);
    release.package_bytes = read_file(scratch.path() / "package.tar.gz");
    feed.publish("stable-linux-x64", release);
    download(root, feed);
    // With the packed originals gone, a file found at the escaped path can have come just from the
    // unpacking.
    for (const char* name : {"dotdot", "absolute", "through-link"}) fs::remove(outside / name);
    const fs::path escaped = row.escaped.is_absolute() ? row.escaped : root.root() / row.escaped;

    pid_t ended = start({"/bin/true"});
    waitpid(ended, nullptr, 0);
    ::testing::internal::CaptureStderr();
    auto code = platform::run_and_wait({(root.version_dir("0.1.0-beta.7") / "voram-updater").string(), "--release",
                                        "0.1.0-beta.8", "--wait-pid", std::to_string(ended), "--silent"});
    ::testing::internal::GetCapturedStderr();
    ASSERT_TRUE(code);
    EXPECT_FALSE(fs::exists(fs::symlink_status(escaped))) << escaped;
    // Installed or refused as a whole, never half.
    if (code.value() == 0) {
      EXPECT_EQ(root.current(), "versions/0.1.0-beta.8");
    } else {
      EXPECT_EQ(root.current(), "versions/0.1.0-beta.7");
      EXPECT_FALSE(fs::exists(root.version_dir("0.1.0-beta.8")));
    }
  }
}

}  // namespace
}  // namespace voram::test
