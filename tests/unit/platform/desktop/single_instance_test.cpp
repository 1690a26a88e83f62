// The single-instance hand-over: its wire text, where the lock and socket live, who becomes the
// running instance, the wait for the running instance, stale sockets, and peers of another user.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <mutex>
#include <thread>

#include "platform/desktop/single_instance.h"
#include "test_support.h"

namespace voram::platform {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

TEST(HandOverText, EncodesAndDecodes) {
  struct Case {
    std::string cwd;
    std::vector<std::string> args;
    std::string wire;  // without the final zero byte
    HandOver received;
  };
  const Case cases[] = {
      {"/home/u",
       {"/usr/bin/voram", "voram://oauth/callback?handoff=abc"},
       "/home/u|/usr/bin/voram|voram://oauth/callback?handoff=abc",
       {"/home/u", {"/usr/bin/voram", "voram://oauth/callback?handoff=abc"}}},
      {"/", {"/usr/bin/voram"}, "/|/usr/bin/voram", {"/", {"/usr/bin/voram"}}},
      // An argument holding "|" arrives as two.
      {"/w", {"voram", "voram://x?a|b"}, "/w|voram|voram://x?a|b", {"/w", {"voram", "voram://x?a", "b"}}},
      {"/w", {"voram", ""}, "/w|voram|", {"/w", {"voram", ""}}},
      // A working directory that is not UTF-8 is sent empty.
      {"/bad\xff", {"voram"}, "|voram", {"", {"voram"}}},
      {"/grüße", {"voram", "ß"}, "/grüße|voram|ß", {"/grüße", {"voram", "ß"}}},
  };
  for (const auto& c : cases) {
    std::string encoded = encode_hand_over(c.cwd, c.args);
    EXPECT_EQ(encoded, c.wire + std::string(1, '\0')) << c.wire;
    HandOver decoded = decode_hand_over(encoded);
    EXPECT_EQ(decoded.cwd, c.received.cwd) << c.wire;
    EXPECT_EQ(decoded.args, c.received.args) << c.wire;
  }
}

TEST(HandOverText, ReceivedTextEndsAtTheFirstZeroAndInvalidUtf8IsReplaced) {
  HandOver h =
      decode_hand_over(std::string("/w|a\xff"
                                   "b|c\0|ignored",
                                   15));
  EXPECT_EQ(h.cwd, "/w");
  EXPECT_EQ(h.args, (std::vector<std::string>{"a\xEF\xBF\xBD"
                                              "b",
                                              "c"}));
  h = decode_hand_over(std::string("no-args-at-all"));
  EXPECT_EQ(h.cwd, "no-args-at-all");
  EXPECT_TRUE(h.args.empty());
}

class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    value ? ::setenv(name, value, 1) : ::unsetenv(name);
  }
  ~ScopedEnv() { old_ ? ::setenv(name_, old_->c_str(), 1) : ::unsetenv(name_); }

 private:
  const char* name_;
  std::optional<std::string> old_;
};

TEST(InstancePaths, RuntimeFolderOrAPrivateFolderOfOurOwn) {
  test::ScratchFolder dir;
  {
    ScopedEnv runtime("XDG_RUNTIME_DIR", dir.path().c_str());
    auto paths = instance_paths("com.voram.desktop");
    ASSERT_TRUE(paths) << paths.error();
    EXPECT_EQ(paths.value().lock, dir.path().string() + "/com.voram.desktop-sim.lock");
    EXPECT_EQ(paths.value().socket, dir.path().string() + "/com.voram.desktop-siw.sock");
  }
  ScopedEnv tmp("TMPDIR", dir.path().c_str());
  std::string fallback = dir.path().string() + "/com.voram.desktop-" + std::to_string(::geteuid());
  for (const char* unset : {static_cast<const char*>(nullptr), "", "relative/run"}) {
    ScopedEnv runtime("XDG_RUNTIME_DIR", unset);
    auto paths = instance_paths("com.voram.desktop");
    ASSERT_TRUE(paths) << paths.error();
    EXPECT_EQ(paths.value().socket, fallback + "/com.voram.desktop-siw.sock");
    struct stat info {};
    ASSERT_EQ(::lstat(fallback.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
  }
  // A fallback folder that others may enter, or that is a link, is not used.
  ScopedEnv runtime("XDG_RUNTIME_DIR", nullptr);
  ::chmod(fallback.c_str(), 0755);
  EXPECT_FALSE(instance_paths("com.voram.desktop"));
  fs::remove(fallback);
  fs::create_directory(dir.path().string() + "/elsewhere");
  fs::create_directory_symlink(dir.path().string() + "/elsewhere", fallback);
  EXPECT_FALSE(instance_paths("com.voram.desktop"));
}

// Collects the hand-overs a listener receives; answers them unless told to hold them.
struct Received {
  std::mutex mutex;
  std::vector<HandOver> hand_overs;
  std::vector<std::shared_ptr<HandOverReply>> held;
  bool hold = false;

  HandOverHandler handler() {
    return [this](HandOver h, std::shared_ptr<HandOverReply> reply) {
      std::lock_guard lock(mutex);
      hand_overs.push_back(std::move(h));
      if (hold) {
        held.push_back(std::move(reply));
      } else {
        reply->handled();
      }
    };
  }
  std::size_t count() {
    std::lock_guard lock(mutex);
    return hand_overs.size();
  }
};

class SingleInstanceTest : public ::testing::Test {
 protected:
  test::ScratchFolder dir;
  InstancePaths paths{dir.path().string() + "/id-sim.lock", dir.path().string() + "/id-siw.sock"};
};

TEST_F(SingleInstanceTest, SecondLaunchHandsOverAndWaitsUntilHandled) {
  Received running;
  running.hold = true;
  auto first = claim_instance(paths, encode_hand_over("/a", {"voram"}), running.handler());
  ASSERT_TRUE(first) << first.error();
  ASSERT_EQ(first.value().outcome, InstanceClaim::Outcome::running_instance);
  struct stat info {};
  ASSERT_EQ(::stat(paths.socket.c_str(), &info), 0);
  EXPECT_TRUE(S_ISSOCK(info.st_mode));
  EXPECT_EQ(info.st_mode & 0777, 0600u);

  auto second = std::async(std::launch::async, [&] {
    return claim_instance(paths, encode_hand_over("/b", {"voram", "voram://oauth/callback?handoff=abc"}), {});
  });
  // The second launch waits for as long as the running instance has not handled its message.
  for (int i = 0; i < 500 && running.count() == 0; ++i) std::this_thread::sleep_for(10ms);
  ASSERT_EQ(running.count(), 1u);
  EXPECT_EQ(second.wait_for(200ms), std::future_status::timeout);
  {
    std::lock_guard lock(running.mutex);
    running.held.front()->handled();
    running.held.clear();
  }
  auto outcome = second.get();
  ASSERT_TRUE(outcome) << outcome.error();
  EXPECT_EQ(outcome.value().outcome, InstanceClaim::Outcome::handed_over);
  ASSERT_EQ(running.hand_overs.size(), 1u);
  EXPECT_EQ(running.hand_overs[0].cwd, "/b");
  EXPECT_EQ(running.hand_overs[0].args, (std::vector<std::string>{"voram", "voram://oauth/callback?handoff=abc"}));

  // Once the running instance has gone, the next launch becomes the running instance.
  first.value().listener.reset();
  EXPECT_FALSE(fs::exists(paths.socket));
  auto third = claim_instance(paths, encode_hand_over("/c", {"voram"}), running.handler());
  ASSERT_TRUE(third) << third.error();
  EXPECT_EQ(third.value().outcome, InstanceClaim::Outcome::running_instance);
}

TEST_F(SingleInstanceTest, StaleSocketIsTakenOverAndALockWithoutListenerRunsOrdinary) {
  // A socket file left by an instance that crashed: bound once, never listened on any more.
  int stale = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strcpy(address.sun_path, paths.socket.c_str());
  ASSERT_EQ(::bind(stale, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ::close(stale);

  Received running;
  auto first = claim_instance(paths, encode_hand_over("/a", {"voram"}), running.handler());
  ASSERT_TRUE(first) << first.error();
  EXPECT_EQ(first.value().outcome, InstanceClaim::Outcome::running_instance);
  auto second = claim_instance(paths, encode_hand_over("/b", {"voram", "x"}), {});
  ASSERT_TRUE(second);
  EXPECT_EQ(second.value().outcome, InstanceClaim::Outcome::handed_over);
  EXPECT_EQ(running.count(), 1u);
  first.value().listener.reset();

  // An instance that holds the lock but does not listen (still starting, or stuck).
  int lock = ::open(paths.lock.c_str(), O_RDWR | O_CREAT, 0600);
  ASSERT_EQ(::flock(lock, LOCK_EX | LOCK_NB), 0);
  auto third = claim_instance(paths, encode_hand_over("/c", {"voram"}), {});
  ASSERT_TRUE(third) << third.error();
  EXPECT_EQ(third.value().outcome, InstanceClaim::Outcome::ordinary);
  EXPECT_EQ(third.value().listener, nullptr);
  ::close(lock);
}

// Writes one frame as a second launch would, and returns what the running instance answered
// (-1: the connection was closed without an answer).
int send_frame(const std::string& socket_path, std::uint32_t tag, const std::string& data) {
  int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strcpy(address.sun_path, socket_path.c_str());
  if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) return -2;
  std::string frame;
  for (std::uint32_t v : {tag, static_cast<std::uint32_t>(data.size())}) {
    for (int i = 0; i < 4; ++i) frame.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
  }
  frame += data;
  (void)::send(fd, frame.data(), frame.size(), MSG_NOSIGNAL);
  char answer = 0;
  ssize_t n = ::recv(fd, &answer, 1, 0);
  ::close(fd);
  return n == 1 ? answer : -1;
}

// Connects to the running instance and sends `bytes` (perhaps nothing, perhaps part of a frame)
// and then nothing more, as a stuck second launch would.
int stalled_connection(const std::string& socket_path, const std::string& bytes) {
  int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strcpy(address.sun_path, socket_path.c_str());
  EXPECT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  if (!bytes.empty()) {
    EXPECT_EQ(::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL), static_cast<ssize_t>(bytes.size()));
  }
  return fd;
}

// True once the running instance has closed the connection (waiting at most `wait`).
bool closed_by_peer(int fd, int wait_ms) {
  pollfd p{fd, POLLIN, 0};
  if (::poll(&p, 1, wait_ms) != 1) return false;
  char byte = 0;
  return ::recv(fd, &byte, 1, MSG_DONTWAIT) == 0;
}

TEST_F(SingleInstanceTest, StalledConnectionsDoNotHoldUpASecondLaunch) {
  Received running;
  auto first = claim_instance(paths, encode_hand_over("/a", {"voram"}), running.handler());
  ASSERT_TRUE(first);
  std::string frame_start = std::string("\x06\x06\0\0\x40\0\0\0", 8) + "/half";
  std::vector<int> stalled;
  for (const std::string& sent : {std::string(), std::string("\x06\x06"), frame_start}) {
    stalled.push_back(stalled_connection(paths.socket, sent));
  }
  auto second = claim_instance(paths, encode_hand_over("/b", {"voram", "voram://invite/x"}), {});
  ASSERT_TRUE(second) << second.error();
  EXPECT_EQ(second.value().outcome, InstanceClaim::Outcome::handed_over);
  ASSERT_EQ(running.count(), 1u);
  EXPECT_EQ(running.hand_overs[0].cwd, "/b");
  // Served while every stalled connection is still waiting for its own deadline.
  for (int fd : stalled) EXPECT_FALSE(closed_by_peer(fd, 0));
  for (int fd : stalled) ::close(fd);
}

TEST_F(SingleInstanceTest, BothSidesGiveUpAtTheirLimits) {
  Received running;
  running.hold = true;
  HandOverLimits short_limits{std::chrono::milliseconds(300), std::chrono::milliseconds(300)};
  auto first = claim_instance(paths, encode_hand_over("/a", {"voram"}), running.handler(), short_limits);
  ASSERT_TRUE(first);
  // The running instance closes a connection that does not send its frame in time.
  int stalled = stalled_connection(paths.socket, "\x06\x06");
  EXPECT_TRUE(closed_by_peer(stalled, 10000));
  ::close(stalled);
  // A second launch whose message is taken but never answered ends without saying it was handled.
  auto second = claim_instance(paths, encode_hand_over("/b", {"voram"}), {}, short_limits);
  ASSERT_TRUE(second) << second.error();
  EXPECT_EQ(second.value().outcome, InstanceClaim::Outcome::unanswered);
  EXPECT_EQ(running.count(), 1u);
}

TEST_F(SingleInstanceTest, OnlyTaggedFramesAreHandedOver) {
  Received running;
  auto first = claim_instance(paths, encode_hand_over("/a", {"voram"}), running.handler());
  ASSERT_TRUE(first);
  EXPECT_EQ(send_frame(paths.socket, 7, encode_hand_over("/x", {"voram"})), 0);
  EXPECT_EQ(send_frame(paths.socket, 1542, encode_hand_over("/x", {"voram"})), 1);
  EXPECT_EQ(running.count(), 1u);
}

TEST_F(SingleInstanceTest, HandOverFromAnotherUserIsRefused) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to connect as another user";
  passwd* nobody = ::getpwnam("nobody");
  if (!nobody) GTEST_SKIP() << "no user `nobody` on this machine";
  Received running;
  auto first = claim_instance(paths, encode_hand_over("/a", {"voram"}), running.handler());
  ASSERT_TRUE(first);
  // Open the way through the file modes, so that only the peer check stands in between.
  ::chmod(dir.path().c_str(), 0711);
  ::chmod(paths.socket.c_str(), 0666);

  pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    if (::setgid(nobody->pw_gid) != 0 || ::setuid(nobody->pw_uid) != 0) ::_exit(90);
    int answer = send_frame(paths.socket, kHandOverTag, encode_hand_over("/evil", {"voram", "voram://x"}));
    ::_exit(answer == -1 ? 0 : 91 + answer + 2);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "the other user's connection got an answer";
  EXPECT_EQ(running.count(), 0u);
  // The running instance still serves its own user.
  EXPECT_EQ(send_frame(paths.socket, kHandOverTag, encode_hand_over("/b", {"voram"})), 1);
  EXPECT_EQ(running.count(), 1u);
}

// The other direction: a launch never hands its arguments (which may carry a sign-in hand-off)
// to a listener of another user that sits where the running instance's socket should be.
TEST_F(SingleInstanceTest, ListenerOfAnotherUserIsNeverHandedAnything) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to listen as another user";
  passwd* nobody = ::getpwnam("nobody");
  if (!nobody) GTEST_SKIP() << "no user `nobody` on this machine";
  // The lock is held, as by a running instance; the socket is the other user's.
  int lock = ::open(paths.lock.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  ASSERT_EQ(::flock(lock, LOCK_EX | LOCK_NB), 0);
  ::chmod(dir.path().c_str(), 0777);
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);

  pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::close(ready[0]);
    if (::setgid(nobody->pw_gid) != 0 || ::setuid(nobody->pw_uid) != 0) ::_exit(90);
    int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strcpy(address.sun_path, paths.socket.c_str());
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::chmod(paths.socket.c_str(), 0666) != 0 || ::listen(fd, 1) != 0)
      ::_exit(91);
    if (::write(ready[1], "r", 1) != 1) ::_exit(92);
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, 10000) != 1) ::_exit(93);  // nobody came
    int peer = ::accept(fd, nullptr, nullptr);
    char byte = 0;
    p = {peer, POLLIN, 0};
    if (::poll(&p, 1, 5000) != 1) ::_exit(94);  // the launch neither wrote nor hung up
    ::_exit(::recv(peer, &byte, 1, 0) == 0 ? 0 : 95);
  }
  ::close(ready[1]);
  char byte = 0;
  ASSERT_EQ(::read(ready[0], &byte, 1), 1) << "the other user's listener did not start";
  ::close(ready[0]);

  ::testing::internal::CaptureStderr();
  auto claim = claim_instance(paths, encode_hand_over("/a", {"voram", "voram://oauth/callback?handoff=secret"}), {});
  std::string said = ::testing::internal::GetCapturedStderr();
  ASSERT_TRUE(claim) << claim.error();
  EXPECT_EQ(claim.value().outcome, InstanceClaim::Outcome::ordinary);
  EXPECT_EQ(said, "single instance: " + paths.socket + " belongs to another user\n");
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "the other user's listener received data";
  ::close(lock);
}

}  // namespace
}  // namespace voram::platform
