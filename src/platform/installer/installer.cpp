#include "platform/installer/installer.h"

#include <unistd.h>

#include <cstdlib>
#include <mutex>
#include <system_error>

#include "platform/installer/installer_process.h"
#include "platform/installer/update_release.h"
#include "platform/installer/update_version.h"

namespace voram::platform {
namespace {

#ifdef VORAM_TEST_BUILD
std::mutex override_mutex;
std::optional<std::filesystem::path> overridden_root;
#endif

bool is_installer_event(std::string_view arg) {
  return arg == kInstallEventInstall || arg == kInstallEventUpdated || arg == kInstallEventObsolete ||
         arg == kInstallEventUninstall;
}

// The newest downloaded release above the running version, if any.
std::optional<std::string> newest_downloaded_release(const InstallLayout& layout) {
  auto running = ReleaseVersion::parse(running_version());
  std::optional<std::string> best;
  std::optional<ReleaseVersion> best_version;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(layout.packages_dir(), ec)) {
    auto name = entry.path().filename().string();
    auto version = ReleaseVersion::parse(name);
    if (!entry.is_directory(ec) || !is_plain_file_name(name) || !version || !running || *version <= *running) continue;
    if (!best_version || *version > *best_version) {
      best = name;
      best_version = version;
    }
  }
  return best;
}

// Hands a release that an earlier run downloaded, and that no updater is waiting for, to the
// updater; ends this process when the updater has started.
void apply_left_over_release(const InstallLayout& layout) {
  auto release = newest_downloaded_release(layout);
  if (!release) return;
  {
    auto claim = FileLock::try_acquire(layout.claim_lock(), FileLock::Mode::exclusive);
    if (!claim) return;  // an updater of this or another run is already on it
    auto trust = update_trust(layout);
    if (!trust || !verify_staged_release(layout, *release, trust.value())) return;
  }
  auto started = spawn_detached({layout.updater().string(), "--release", *release, "--wait-pid",
                                 std::to_string(getpid()), "--silent", "--restart"});
  if (started) std::exit(0);
}

}  // namespace

std::string_view running_version() { return VORAM_APP_VERSION; }

Result<InstallLayout> InstallLayout::at(const std::filesystem::path& root) {
  InstallLayout layout(root);
  std::error_code ec;
  if (!std::filesystem::is_regular_file(layout.marker(), ec))
    return Error{"this copy of Voram was not installed by its installer (" + root.string() + " has no install marker)"};
  return layout;
}

Result<InstallLayout> InstallLayout::locate() {
#ifdef VORAM_TEST_BUILD
  {
    std::lock_guard lock(override_mutex);
    if (overridden_root) return at(*overridden_root);
  }
#endif
  std::error_code ec;
  auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) return Error{"cannot tell where this program runs from: " + ec.message()};
  auto versions = exe.parent_path().parent_path();
  if (versions.filename() != "versions")
    return Error{"this copy of Voram was not installed by its installer (" + exe.string() +
                 " is not in an install root)"};
  return at(versions.parent_path());
}

#ifdef VORAM_TEST_BUILD
void InstallLayout::override_for_tests(std::optional<std::filesystem::path> root) {
  std::lock_guard lock(override_mutex);
  overridden_root = std::move(root);
}
#endif

std::optional<std::string> InstallLayout::current_version() const {
  std::error_code ec;
  auto target = std::filesystem::read_symlink(current_link(), ec);
  if (ec || target.parent_path() != "versions" || !is_plain_file_name(target.filename().string())) return std::nullopt;
  return target.filename().string();
}

void run_installer_startup_hook(int argc, char** argv) {
  // Our installer and updater tell an installed copy about their events with one of these;
  // the program has nothing to do for them and must not start.
  if (argc >= 2 && is_installer_event(argv[1])) std::exit(0);
  auto layout = InstallLayout::locate();
  if (layout) apply_left_over_release(layout.value());
}

}  // namespace voram::platform
