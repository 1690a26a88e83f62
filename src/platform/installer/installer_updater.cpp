#include "platform/installer/installer_updater.h"

#include <fcntl.h>
#include <gtk/gtk.h>
#include <unistd.h>

#include <charconv>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

#include "platform/installer/installer.h"
#include "platform/atomic_file.h"
#include "platform/installer/installer_process.h"
#include "platform/installer/update_release.h"
#include "platform/installer/update_version.h"

namespace voram::platform {
namespace {

constexpr std::string_view kIncomingPrefix = ".incoming-";

struct UpdaterRequest {
  std::string release;
  pid_t wait_pid = 0;
  bool silent = false;
  bool restart = false;
};

std::optional<UpdaterRequest> parse_request(int argc, char** argv) {
  UpdaterRequest request;
  bool has_pid = false;
  for (int i = 1; i < argc; ++i) {
    std::string_view arg = argv[i];
    if (arg == "--silent") {
      request.silent = true;
    } else if (arg == "--restart") {
      request.restart = true;
    } else if (arg == "--release" && i + 1 < argc) {
      request.release = argv[++i];
    } else if (arg == "--wait-pid" && i + 1 < argc) {
      std::string_view v = argv[++i];
      auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), request.wait_pid);
      has_pid = ec == std::errc() && end == v.data() + v.size() && request.wait_pid > 0;
      if (!has_pid) return std::nullopt;
    } else {
      return std::nullopt;
    }
  }
  if (request.release.empty() || !is_plain_file_name(request.release) || !has_pid) return std::nullopt;
  return request;
}

// The file itself, not what it links to: a package's program that links to another program
// would run that one.
bool is_executable_file(const std::filesystem::path& path) {
  std::error_code ec;
  return std::filesystem::symlink_status(path, ec).type() == std::filesystem::file_type::regular &&
         access(path.c_str(), X_OK) == 0;
}

// The new release's program takes its update step before it becomes current; a program that
// does not run, or fails the step, leaves the running release current.
Status run_update_step(const InstallLayout& layout, const std::string& release) {
  auto step = run_and_wait({layout.version_dir(release) / "voram", std::string(kInstallEventUpdated), release});
  std::string failure;
  if (!step) {
    failure = step.error();
  } else if (step.value() != 0) {
    failure = "exit code " + std::to_string(step.value());
  } else {
    return success();
  }
  std::error_code ec;
  std::filesystem::remove_all(layout.version_dir(release), ec);
  return Error{"the new release's program failed its " + std::string(kInstallEventUpdated) + " step (" + failure +
               "); the running release stays"};
}

// Unpacks the verified package into a fresh version folder that appears under its final name
// only when complete.
Status unpack(const InstallLayout& layout, const StagedRelease& staged) {
  std::string temp = (layout.versions_dir() / (std::string(kIncomingPrefix) + "XXXXXX")).string();
  if (!mkdtemp(temp.data()))
    return Error{errno_text("creating a folder in " + layout.versions_dir().string() + " failed")};
  std::error_code ec;
  auto fail = [&](std::string text) -> Status {
    std::filesystem::remove_all(temp, ec);
    return Error{std::move(text)};
  };
  // From the descriptor that was verified, not from the path, which may point elsewhere by now.
  if (lseek(staged.package_file.fd(), 0, SEEK_SET) != 0)
    return fail(errno_text("reading " + staged.package.string() + " failed"));
  auto tar = run_and_wait({"/bin/tar", "-xzf", "-", "-C", temp, "--no-same-owner"}, staged.package_file.fd());
  if (!tar) return fail(tar.error());
  if (tar.value() != 0)
    return fail("unpacking " + staged.package.string() + " failed (tar exit code " + std::to_string(tar.value()) + ")");
  for (const char* name : {"voram", "voram-updater"})
    if (!is_executable_file(std::filesystem::path(temp) / name))
      return fail(std::string("the package has no program ") + name);
  auto target = layout.version_dir(staged.manifest.version);
  std::filesystem::remove_all(target, ec);  // left over from an attempt that did not finish
  if (rename(temp.c_str(), target.c_str()) != 0) return fail(errno_text("installing " + target.string() + " failed"));
  (void)sync_folder(layout.versions_dir());
  return success();
}

// Points `current` at the version folder with one rename, so a crash leaves the old or the new
// release current, never neither.
Status switch_current(const InstallLayout& layout, const std::string& version) {
  auto temp = layout.root() / (".current-" + std::to_string(getpid()));
  unlink(temp.c_str());
  if (symlink(("versions/" + version).c_str(), temp.c_str()) != 0)
    return Error{errno_text("switching to " + version + " failed")};
  if (rename(temp.c_str(), layout.current_link().c_str()) != 0) {
    unlink(temp.c_str());
    return Error{errno_text("switching to " + version + " failed")};
  }
  (void)sync_folder(layout.root());
  return success();
}

// Keeps the new release and the one it replaced; older folders go, and so do unpacked folders
// that an interrupted updater left (only the holder of the install lock unpacks).
void remove_old_versions(const InstallLayout& layout, const std::string& current,
                         const std::optional<std::string>& previous) {
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(layout.versions_dir(), ec)) {
    auto name = entry.path().filename().string();
    bool spent = name.starts_with(".") ? name.starts_with(kIncomingPrefix) : name != current && name != previous;
    if (spent) std::filesystem::remove_all(entry.path(), ec);
  }
}

// This release's download is done with whether it installed or not (the next check fetches it
// anew), and so is any download that is not newer than what is now current.
void remove_spent_packages(const InstallLayout& layout, const std::string& release) {
  std::error_code ec;
  std::filesystem::remove_all(layout.package_dir(release), ec);
  auto current = layout.current_version();
  auto installed = current ? ReleaseVersion::parse(*current) : std::nullopt;
  if (!installed) return;
  for (const auto& entry : std::filesystem::directory_iterator(layout.packages_dir(), ec)) {
    auto version = ReleaseVersion::parse(entry.path().filename().string());
    if (version && *version <= *installed) std::filesystem::remove_all(entry.path(), ec);
  }
}

Status install(const InstallLayout& layout, const std::string& release) {
  auto previous = layout.current_version();
  // Another request for this release (or for a later one) got here first.
  if (previous == release) return success();
  if (auto now = previous ? ReleaseVersion::parse(*previous) : std::nullopt, next = ReleaseVersion::parse(release);
      now && next && *now > *next)
    return success();
  auto trust = update_trust(layout);
  if (!trust) return Error{trust.error()};
  auto staged = verify_staged_release(layout, release, trust.value());
  if (!staged) return Error{staged.error()};
  if (auto s = unpack(layout, staged.value()); !s) return s;
  if (auto s = run_update_step(layout, release); !s) return s;
  if (auto s = switch_current(layout, release); !s) return s;
  if (previous)
    (void)run_and_wait({layout.version_dir(*previous) / "voram", std::string(kInstallEventObsolete), release});
  remove_old_versions(layout, release, previous);
  return success();
}

// An interactive request has a user waiting for the program: tell them why it did not update.
void show_failure(const std::string& release, const std::string& text) {
  if (!gtk_init_check(nullptr, nullptr)) return;
  GtkWidget* dialog = gtk_message_dialog_new(nullptr, GTK_DIALOG_MODAL, GTK_MESSAGE_ERROR, GTK_BUTTONS_CLOSE,
                                             "Voram could not be updated to %s", release.c_str());
  gtk_message_dialog_format_secondary_text(GTK_MESSAGE_DIALOG(dialog), "%s", text.c_str());
  gtk_window_set_title(GTK_WINDOW(dialog), "Voram");
  gtk_dialog_run(GTK_DIALOG(dialog));
  gtk_widget_destroy(dialog);
}

}  // namespace

int run_updater(int argc, char** argv) {
  auto request = parse_request(argc, argv);
  if (!request) {
    std::cerr << "usage: voram-updater --release <version> --wait-pid <pid> [--silent] [--restart]\n";
    return 2;
  }
  auto layout = InstallLayout::locate();
  if (!layout) {
    std::cerr << "voram-updater: " << layout.error() << "\n";
    return 1;
  }
  const auto& root = layout.value();
  std::error_code ec;
  std::filesystem::create_directories(root.packages_dir(), ec);
  // Start-up of a later run leaves this release alone while we wait.
  auto claim = FileLock::acquire(root.claim_lock(), FileLock::Mode::shared);
  wait_for_process_exit(request->wait_pid);

  Status installed = Error{"not installed"};
  {
    auto lock = FileLock::acquire(root.install_lock(), FileLock::Mode::exclusive);
    installed = lock ? install(root, request->release) : Status(Error{lock.error()});
    remove_spent_packages(root, request->release);
  }
  if (!installed) {
    std::cerr << "voram-updater: installing " << request->release << " failed: " << installed.error() << "\n";
    if (!request->silent) show_failure(request->release, installed.error());
  }
  // The user asked for the program back: they get the new release, or the old one if that failed.
  if (request->restart) {
    if (auto started = spawn_detached({root.program().string()}); !started)
      std::cerr << "voram-updater: " << started.error() << "\n";
  }
  return installed ? 0 : 1;
}

}  // namespace voram::platform
