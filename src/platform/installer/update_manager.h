#pragma once
// The update framework's manager: checks a feed over HTTPS, downloads a newer release into the
// package folder and hands it to the updater, which installs it once this process has ended.
#include <sys/types.h>

#include <optional>
#include <string>

#include "platform/installer/installer.h"
#include "platform/result.h"
#include "platform/installer/update_https.h"
#include "platform/installer/update_release.h"

namespace voram::platform {

// A newer release found on the feed, as its signed manifest describes it.
struct UpdateRelease {
  UpdateManifest manifest;
  std::string manifest_bytes;  // exactly as signed
  std::string signature;
  const std::string& version() const { return manifest.version; }
};

struct ApplyOptions {
  bool silent = false;
  bool restart = false;
  pid_t wait_for_pid = 0;  // the updater starts once this process has ended
};

class UpdateManager {
 public:
  // For the feed folder at `feed_url` (https); fails when this copy was not installed.
  static Result<UpdateManager> create(const std::string& feed_url);
  static Result<UpdateManager> create(const std::string& feed_url, const InstallLayout& layout);

  // A release newer than the running one, nullopt when there is none.
  Result<std::optional<UpdateRelease>> check_for_updates() const;
  // Streams the package into the package folder, checking size and SHA-256 on the way.
  Status download_update(const UpdateRelease& release) const;
  // Starts the updater for a downloaded release; it works after `wait_for_pid` has ended.
  Status apply_update(const UpdateRelease& release, const ApplyOptions& options) const;

 private:
  UpdateManager(std::string feed_url, std::string feed_name, InstallLayout layout, UpdateTrust trust)
      : feed_url_(std::move(feed_url)),
        feed_name_(std::move(feed_name)),
        layout_(std::move(layout)),
        trust_(std::move(trust)) {}
  HttpsOptions https(std::uint64_t max_bytes) const;

  std::string feed_url_;   // without a trailing "/"
  std::string feed_name_;  // its last segment: "<channel>-<platform>"
  InstallLayout layout_;
  UpdateTrust trust_;
};

}  // namespace voram::platform
