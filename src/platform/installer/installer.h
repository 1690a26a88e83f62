#pragma once
// Our installer's layout on disk and its start-up hook.
//
//   <root>/.installed             marker: this copy was installed (a development build has none)
//   <root>/versions/<version>/    one folder per installed release: voram, voram-updater, ...
//   <root>/current -> versions/<version>   switched atomically by the updater
//   <root>/packages/<version>/    downloaded releases: manifest.json, manifest.sig, the package
//
// The program always runs from a version folder, so its own path tells the install root.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "platform/result.h"

namespace voram::platform {

class InstallLayout {
 public:
  // The install root of the running program, or an error when this copy was not installed.
  static Result<InstallLayout> locate();
  // The install root at `root`; an error unless it carries the marker.
  static Result<InstallLayout> at(const std::filesystem::path& root);

  const std::filesystem::path& root() const { return root_; }
  std::filesystem::path marker() const { return root_ / ".installed"; }
  std::filesystem::path versions_dir() const { return root_ / "versions"; }
  std::filesystem::path version_dir(std::string_view version) const { return versions_dir() / version; }
  std::filesystem::path current_link() const { return root_ / "current"; }
  std::filesystem::path packages_dir() const { return root_ / "packages"; }
  std::filesystem::path package_dir(std::string_view version) const { return packages_dir() / version; }
  // Updaters hold this shared while they wait, so start-up leaves their release alone.
  std::filesystem::path claim_lock() const { return packages_dir() / ".claim"; }
  // Held by the updater while it installs, so two requests for one release install it once.
  std::filesystem::path install_lock() const { return root_ / ".update.lock"; }
  std::filesystem::path program() const { return current_link() / "voram"; }
  std::filesystem::path updater() const { return current_link() / "voram-updater"; }
  // The version folder `current` points at; nullopt when the link is missing or foreign.
  std::optional<std::string> current_version() const;

#ifdef VORAM_TEST_BUILD
  // Test builds only: trust material for a test feed, kept by the tests inside the install root.
  std::filesystem::path test_trust_dir() const { return root_ / "test-trust"; }
  // Test builds only: makes locate() answer `root` (or the real location again with nullopt).
  static void override_for_tests(std::optional<std::filesystem::path> root);
#endif

 private:
  explicit InstallLayout(std::filesystem::path root) : root_(std::move(root)) {}
  std::filesystem::path root_;
};

// The version of this build ("0.1.0-beta.7").
std::string_view running_version();

// The launch arguments with which our installer and updater tell the program about an event.
inline constexpr std::string_view kInstallEventInstall = "--voram-install";
inline constexpr std::string_view kInstallEventUpdated = "--voram-updated";
inline constexpr std::string_view kInstallEventObsolete = "--voram-obsolete";
inline constexpr std::string_view kInstallEventUninstall = "--voram-uninstall";

// The first thing the program does. An installer event launch ends here (code 0). Otherwise, in
// an installed copy, a release downloaded by an earlier run that no updater is waiting for is
// handed to the updater and this process ends; when that fails start-up goes on silently.
void run_installer_startup_hook(int argc, char** argv);

}  // namespace voram::platform
