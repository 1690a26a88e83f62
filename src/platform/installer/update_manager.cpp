/*
 * Finds, downloads and hands over a newer release from an HTTPS feed folder. A check fetches the
 * manifest and its signature, verifies them and returns both the parsed manifest and the raw
 * bytes; the download stores those bytes beside the package it hashes while streaming. Applying
 * only starts the separate updater program, which verifies the stored files again before it
 * installs them. The calls therefore go in the order check, download, apply, with the same release
 * passed along.
 */
#include "platform/installer/update_manager.h"

#include <fcntl.h>
#include <unistd.h>

#include <system_error>

#include "platform/atomic_file.h"
#include "platform/installer/installer_process.h"
#include "platform/installer/update_version.h"

namespace voram::platform {
namespace {

// The package is streamed into a temporary file beside its final name and renamed only once
// its size and hash are right, so a half or wrong download is never taken for a release.
class PartialFile {
 public:
  static Result<PartialFile> create(const std::filesystem::path& final_path) {
    // The temporary file shares the folder of the final name, so the rename in commit stays within
    // one folder. For "app.tar.gz" the template is ".app.tar.gz.part-XXXXXX".
    std::string temp = (final_path.parent_path() / ("." + final_path.filename().string() + ".part-XXXXXX")).string();
    int fd = mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0) return Error{errno_text("creating a file in " + final_path.parent_path().string() + " failed")};
    return PartialFile(fd, std::move(temp));
  }
  // The source gives up both descriptor and path; otherwise its destructor would close the file
  // and delete it under the new owner.
  PartialFile(PartialFile&& o) noexcept : fd_(o.fd_), path_(std::move(o.path_)) {
    o.fd_ = -1;
    o.path_.clear();
  }
  ~PartialFile() {
    if (fd_ >= 0) close(fd_);
    if (!path_.empty()) unlink(path_.c_str());
  }
  // A write may take only part of the bytes: if 4 of 10 go out, the loop continues with the other
  // 6. A result of 0 counts as failure, so the loop cannot spin without progress.
  Status write(std::string_view bytes) {
    while (!bytes.empty()) {
      ssize_t n = ::write(fd_, bytes.data(), bytes.size());
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return Error{errno_text("writing " + path_ + " failed")};
      bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return success();
  }
  Status commit(const std::filesystem::path& final_path) {
    if (fsync(fd_) != 0 || close(fd_) != 0) {
      fd_ = -1;
      return Error{errno_text("writing " + path_ + " failed")};
    }
    fd_ = -1;
    // The data was synced before this rename, so the final name does not appear ahead of its
    // contents. If the rename fails, path_ stays set and the destructor removes the temporary
    // file.
    if (rename(path_.c_str(), final_path.c_str()) != 0)
      return Error{errno_text("writing " + final_path.string() + " failed")};
    path_.clear();
    return success();
  }

 private:
  PartialFile(int fd, std::string path) : fd_(fd), path_(std::move(path)) {}
  int fd_;
  std::string path_;
};

}  // namespace

Result<UpdateManager> UpdateManager::create(const std::string& feed_url) {
  auto layout = InstallLayout::locate();
  if (!layout) return Error{layout.error()};
  return create(feed_url, layout.value());
}

Result<UpdateManager> UpdateManager::create(const std::string& feed_url, const InstallLayout& layout) {
  if (!feed_url.starts_with("https://")) return Error{"the update feed " + feed_url + " is not an https address"};
  std::string url = feed_url;
  while (url.ends_with('/')) url.pop_back();
  auto slash = url.rfind('/');
  std::string name = url.substr(slash + 1);
  if (slash < std::string_view("https://").size() || !is_plain_file_name(name))
    return Error{"the update feed " + feed_url + " does not name a feed folder"};
  auto trust = update_trust(layout);
  if (!trust) return Error{trust.error()};
  return UpdateManager(std::move(url), std::move(name), layout, std::move(trust.value()));
}

HttpsOptions UpdateManager::https(std::uint64_t max_bytes) const { return HttpsOptions{max_bytes, trust_.ca_file}; }

Result<std::optional<UpdateRelease>> UpdateManager::check_for_updates() const {
  auto manifest_bytes = https_get_text(feed_url_ + "/" + std::string(kManifestFile), https(kMaxManifestBytes));
  if (!manifest_bytes) return Error{manifest_bytes.error()};
  auto signature = https_get_text(feed_url_ + "/" + std::string(kSignatureFile), https(kSignatureBytes));
  if (!signature) return Error{signature.error()};
  // The signature covers the exact bytes received, so nothing in the manifest is used before this
  // succeeds.
  auto manifest = verify_manifest(manifest_bytes.value(), signature.value(), trust_);
  if (!manifest) return Error{manifest.error()};
  auto& m = manifest.value();
  // A release signed for one feed must not be served from another.
  if (m.channel + "-" + m.platform != feed_name_ || m.platform != kUpdatePlatform)
    return Error{"the update manifest is for " + m.channel + "-" + m.platform + ", not " + feed_name_};
  auto offered = ReleaseVersion::parse(m.version);
  if (!offered) return Error{"the update manifest's version is not a semantic version"};
  // The version becomes a folder name under packages, so it must not be able to lead to another
  // path.
  if (!is_plain_file_name(m.version)) return Error{"the update manifest's version is not a plain name"};
  auto running = ReleaseVersion::parse(running_version());
  // An empty optional means there is nothing newer, which is not an error: 0.1.0-beta.7 offered to
  // itself ends here.
  if (running && *offered <= *running) return std::optional<UpdateRelease>();
  if (m.size > kMaxPackageBytes)
    return Error{"the update package is larger than " + std::to_string(kMaxPackageBytes) + " bytes"};
  return std::optional<UpdateRelease>(
      UpdateRelease{std::move(m), std::move(manifest_bytes.value()), std::move(signature.value())});
}

Status UpdateManager::download_update(const UpdateRelease& release) const {
  const auto& m = release.manifest;
  auto dir = layout_.package_dir(m.version);
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  if (ec) return Error{"creating " + dir.string() + " failed: " + ec.message()};
  auto file = PartialFile::create(dir / m.package);
  if (!file) return Error{file.error()};
  Sha256 hash;
  auto url = feed_url_ + "/" + m.package;
  // The manifest's size is the transfer limit, so one byte too many stops the download, while a
  // short body fails the hash comparison below. On either error, PartialFile's destructor deletes
  // what was written.
  auto fetched = https_get(url, https(m.size), [&](std::string_view chunk) -> Status {
    hash.update(chunk);
    return file.value().write(chunk);
  });
  if (!fetched) return fetched;
  if (hash.hex() != m.sha256) return Error{"the update package from " + url + " does not match its SHA-256"};
  // Written before the package appears, so a complete package always has its manifest beside it.
  if (auto s = replace_file(dir / kManifestFile, release.manifest_bytes); !s) return s;
  if (auto s = replace_file(dir / kSignatureFile, release.signature); !s) return s;
  return file.value().commit(dir / m.package);
}

// Success means only that the updater started, not that the release was installed. The updater
// waits for the process wait_for_pid to end, so that process must exit for the update to proceed;
// an id of 0 or less makes the updater stop with its usage text.
Status UpdateManager::apply_update(const UpdateRelease& release, const ApplyOptions& options) const {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(layout_.package_dir(release.version()) / release.manifest.package, ec))
    return Error{"the release " + release.version() + " has not been downloaded"};
  std::vector<std::string> argv{layout_.updater().string(), "--release", release.version(), "--wait-pid",
                                std::to_string(options.wait_for_pid)};
  if (options.silent) argv.push_back("--silent");
  if (options.restart) argv.push_back("--restart");
  return spawn_detached(argv);
}

}  // namespace voram::platform
