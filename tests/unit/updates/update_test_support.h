#pragma once
// Fixtures of the update tests: a local HTTPS update feed made at run time (test CA, server
// certificates, an Ed25519 signing key), and temporary install roots.
#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/webview/app_handle.h"
#include "signing_key.h"
#include "test_support.h"
#include "updates/update_state.h"

namespace voram::test {

namespace fs = std::filesystem;

// Runs a shell command and fails the test when it does not exit 0.
void shell(const std::string& command);
// Polls `done` for up to five seconds.
bool eventually(const std::function<bool()>& done);

// What a test publishes on the feed; the defaults make a good release.
struct FeedRelease {
  std::string version = "0.1.0-beta.8";
  std::string channel = "stable";
  std::string platform = "linux-x64";
  std::string package = "voram-0.1.0-beta.8-linux-x64.tar.gz";
  std::string package_bytes = "a package";
  std::optional<std::uint64_t> declared_size;  // default: the real size
  std::optional<std::string> declared_sha256;  // default: the real hash
  bool signed_by_other_key = false;
};

class UpdateFeed {
 public:
  UpdateFeed();
  ~UpdateFeed();
  // The feed's base address (ending "/") on the trusted server; `prefix` goes in front of the
  // feed folder (e.g. "redirect-http/").
  std::string base_url(const std::string& prefix = "") const;
  std::string base_url_untrusted() const;
  std::string base_url_wrong_host() const;
  // Publishes `release` in the feed folder `folder` (e.g. "stable-linux-x64").
  void publish(const std::string& folder, const FeedRelease& release);
  std::vector<std::string> requests() const;
  const fs::path& ca_file() const { return ca_file_; }
  const SigningKey& key() const { return key_; }

 private:
  ScratchFolder dir_;
  fs::path served_, ca_file_;
  SigningKey key_, other_key_;
  pid_t server_ = -1;
  int server_input_ = -1;
  int https_port_ = 0, untrusted_port_ = 0;
};

// A temporary install root running 0.1.0-beta.7 that trusts `feed`; its updater is a script
// that writes its arguments to updater-calls.log, unless `real_updater` copies the real one.
class InstallRoot {
 public:
  explicit InstallRoot(const UpdateFeed& feed, const std::string& base_url = "", bool real_updater = false);
  const fs::path& root() const { return dir_.path(); }
  std::vector<std::string> updater_calls() const;
  fs::path version_dir(const std::string& version) const { return root() / "versions" / version; }
  std::string current() const;

 private:
  ScratchFolder dir_;
};

// An application handle over recorded events with the two update states registered.
struct TestApp {
  std::shared_ptr<RecordingSink> events = std::make_shared<RecordingSink>();
  std::shared_ptr<updates::PendingUpdate> pending = std::make_shared<updates::PendingUpdate>();
  std::shared_ptr<updates::UpdateChannel> channel = std::make_shared<updates::UpdateChannel>();
  platform::AppHandle handle{std::make_shared<platform::AppCore>(events)};

  explicit TestApp(const std::string& channel_name = "stable");
  std::optional<std::string> staged_version();
};

// Makes `lock` poisoned the only way it can be: a holder that fails while holding it.
template <class Lock>
void poison(Lock& lock) {
  try {
    auto guard = lock.lock();
    throw std::runtime_error("failed while holding the lock");
  } catch (const std::runtime_error&) {
  }
}

std::string sha256_hex(const std::string& bytes);

}  // namespace voram::test
