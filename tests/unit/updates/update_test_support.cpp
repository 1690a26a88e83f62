/*
 * Builds the surroundings of the update tests: a Node HTTPS server with freshly made certificates,
 * signed releases in the folder it serves, and an install root set up to trust it. UpdateFeed owns
 * the server process and must exist before InstallRoot, which copies the feed's CA, public key and
 * address into files. Results come back through logs that the server and the scripts write and the
 * helpers read afresh on each call.
 */
#include "update_test_support.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <openssl/evp.h>

#include <chrono>
#include <sstream>
#include <thread>

#include <gtest/gtest.h>

#include "platform/installer/update_release.h"

namespace voram::test {

// A failed ASSERT_EQ returns from this function only, so the caller carries on with the failure
// recorded.
void shell(const std::string& command) {
  int rc = std::system(command.c_str());
  ASSERT_EQ(rc, 0) << command;
}

// Makes 100 tries 50 ms apart, then a last one after the final sleep, so `done` may run 101 times
// and must bear repeating.
bool eventually(const std::function<bool()>& done) {
  for (int i = 0; i < 100; ++i) {
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return done();
}

std::string sha256_hex(const std::string& bytes) {
  platform::Sha256 h;
  h.update(bytes);
  return h.hex();
}

UpdateFeed::UpdateFeed() {
  auto dir = dir_.path();
  served_ = dir / "served";
  fs::create_directories(served_);
  // Two separate authorities are made, but only the "feed" one is handed to install roots, so
  // certificates from "untrusted" must fail verification there.
  shell("bash " VORAM_TEST_FIXTURES "/make-test-ca.sh " + dir.string() + " feed");
  shell("bash " VORAM_TEST_FIXTURES "/make-test-ca.sh " + dir.string() + " untrusted");
  ca_file_ = dir / "feed-ca.pem";

  // The server reads its standard input until it closes: when this process ends, in whatever
  // way, so does the server. No other child inherits our end of that pipe.
  int out[2], in[2];
  // `out` carries the server's first line to us and `in` is its standard input. dup2 clears
  // close-on-exec on the copy, so the server keeps descriptor 0 while the original ends of `in`
  // close at exec.
  if (pipe(out) != 0 || pipe2(in, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
  server_ = fork();
  if (server_ == 0) {
    dup2(in[0], 0);
    dup2(out[1], 1);
    close(out[0]);
    close(out[1]);
    execlp("node", "node", VORAM_TEST_FIXTURES "/update-feed-server.mjs", served_.c_str(), (dir / "feed.pem").c_str(),
           (dir / "feed-key.pem").c_str(), (dir / "untrusted.pem").c_str(), (dir / "untrusted-key.pem").c_str(),
           static_cast<char*>(nullptr));
    // Reached only when node cannot be started. _exit skips the exit handlers and buffered output
    // inherited from the test process.
    _exit(127);
  }
  // Without closing our copy of the write end, the read below would never see end of file if the
  // server died before printing its line.
  close(out[1]);
  close(in[0]);
  server_input_ = in[1];
  // Blocks until the server prints one line of JSON with its two ports. If it ends first, the line
  // stays empty and parsing throws.
  std::string line;
  char c;
  while (read(out[0], &c, 1) == 1 && c != '\n') line += c;
  close(out[0]);
  auto ports = nlohmann::json::parse(line);
  https_port_ = ports["https"];
  untrusted_port_ = ports["untrusted"];
}

UpdateFeed::~UpdateFeed() {
  // Closing the input and sending SIGTERM both ask the server to stop. Waiting for it reaps the
  // process, and does so before dir_ is destroyed, as members go after this body.
  if (server_input_ >= 0) close(server_input_);
  if (server_ > 0) {
    kill(server_, SIGTERM);
    waitpid(server_, nullptr, 0);
  }
}

std::string UpdateFeed::base_url(const std::string& prefix) const {
  return "https://localhost:" + std::to_string(https_port_) + "/" + prefix;
}
std::string UpdateFeed::base_url_untrusted() const {
  return "https://localhost:" + std::to_string(untrusted_port_) + "/";
}
// Same server and port as base_url, reached by address instead of by the name localhost.
std::string UpdateFeed::base_url_wrong_host() const { return "https://127.0.0.1:" + std::to_string(https_port_) + "/"; }

void UpdateFeed::publish(const std::string& folder, const FeedRelease& r) {
  // Declared size and hash replace the real ones when set, so a manifest can carry a good
  // signature and still disagree with its package.
  nlohmann::json manifest = {{"version", r.version},
                             {"channel", r.channel},
                             {"platform", r.platform},
                             {"package", r.package},
                             {"size", r.declared_size.value_or(r.package_bytes.size())},
                             {"sha256", r.declared_sha256.value_or(sha256_hex(r.package_bytes))}};
  auto text = manifest.dump();
  auto dir = served_ / folder;
  // The signature covers these exact bytes, so the text is serialised once and used for both
  // files.
  write_file(dir / "manifest.json", text);
  write_file(dir / "manifest.sig", (r.signed_by_other_key ? other_key_ : key_).sign(text));
  // A name containing a slash appears in the manifest only. For "../x.tar.gz" no package is
  // written, which keeps publish inside its folder.
  if (r.package.find('/') == std::string::npos) write_file(dir / r.package, r.package_bytes);
}

std::vector<std::string> UpdateFeed::requests() const {
  std::vector<std::string> lines;
  std::istringstream in(read_file(dir_.path() / "requests.log"));
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

InstallRoot::InstallRoot(const UpdateFeed& feed, const std::string& base_url, bool real_updater) {
  auto v = version_dir("0.1.0-beta.7");
  write_file(root() / ".installed", "com.voram.desktop\n");
  fs::create_directories(root() / "packages");
  // The link target is relative to the root, and current() returns it unresolved, as
  // "versions/0.1.0-beta.7".
  fs::create_symlink("versions/0.1.0-beta.7", root() / "current");
  write_file(v / "voram",
             "#!/bin/sh\necho \"0.1.0-beta.7 $*\" >> \"" + (root() / "program-calls.log").string() + "\"\n", true);
  if (real_updater) {
    fs::copy_file(VORAM_UPDATER_PROGRAM, v / "voram-updater");
  } else {
    // Each start appends one line, so the log keeps the number and order of calls. With the real
    // updater this log is not written by the script.
    write_file(v / "voram-updater", "#!/bin/sh\necho \"$*\" >> \"" + (root() / "updater-calls.log").string() + "\"\n",
               true);
  }
  write_file(root() / "test-trust" / "ca.pem", read_file(feed.ca_file()));
  write_file(root() / "test-trust" / "update-key.hex", feed.key().public_hex());
  write_file(root() / "test-trust" / "update-base-url", base_url.empty() ? feed.base_url() : base_url);
}

std::vector<std::string> InstallRoot::updater_calls() const {
  std::vector<std::string> lines;
  std::istringstream in(read_file(root() / "updater-calls.log"));
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

std::string InstallRoot::current() const { return fs::read_symlink(root() / "current").string(); }

TestApp::TestApp(const std::string& channel_name) {
  // The handle is given the same shared objects the test holds, so a test can inspect or poison
  // the state the commands use.
  handle.manage(pending);
  handle.manage(channel);
  *channel->lock() = channel_name;
}

std::optional<std::string> TestApp::staged_version() {
  // The guard is held while the version is read, so a running check cannot replace the release in
  // between.
  auto guard = pending->lock();
  return *guard ? std::optional((*guard)->version()) : std::nullopt;
}

}  // namespace voram::test
