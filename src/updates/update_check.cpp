/*
 * Takes one update check from the stored channel to a staged release. The channel becomes a feed
 * address for the update manager, and the first failed Result or Status ends the check; on the
 * worker's thread the failure is only printed. The release is handed to the updater, then stored
 * in PendingUpdate, then announced, because the apply_update command takes it from that state.
 * That command also calls feed_address, so both accept the same channel names.
 */
#include "updates/update_check.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <system_error>
#include <thread>

#include "platform/installer/update_manager.h"
#include "updates/update_state.h"

namespace voram::updates {
namespace {

bool is_plain_channel(std::string_view channel) {
  return !channel.empty() && channel.size() <= 64 && std::all_of(channel.begin(), channel.end(), [](char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '.' || c == '_' ||
           c == '-';
  });
}

std::string update_base_url() {
#ifdef VORAM_TEST_BUILD
  // Test builds point an installed copy at a test feed through its install root.
  if (auto layout = platform::InstallLayout::locate()) {
    if (auto text = platform::read_file(layout.value().test_trust_dir() / "update-base-url", 4096)) {
      auto url = text.value();
      while (!url.empty() && (url.back() == '\n' || url.back() == ' ')) url.pop_back();
      return url;
    }
  }
#endif
  return VORAM_UPDATE_BASE_URL;
}

}  // namespace

Result<std::string> feed_address(std::string_view channel) {
  if (!is_plain_channel(channel))
    return Error{"the update channel is not a plain name (letters, digits, '.', '_' or '-')"};
  // No separator is added after the base, so the base must already end where the channel name
  // begins.
  return update_base_url() + std::string(channel) + "-" + std::string(platform::kUpdatePlatform);
}

void spawn_update_check(platform::AppHandle app) {
  try {
    std::thread(update_check_worker, std::move(app)).detach();
  } catch (const std::system_error& e) {
    std::fprintf(stderr, "starting the update check failed: %s\n", e.what());
    // _exit skips the usual flushing of stdio, so buffered output has to be written out here.
    std::fflush(nullptr);
    _exit(101);
  }
}

void update_check_worker(platform::AppHandle app) {
  if (auto status = check_and_stage_update(app); !status)
    std::fprintf(stderr, "update check failed: %s\n", status.error().c_str());
}

Status check_and_stage_update(const platform::AppHandle& app) {
  auto feed = feed_address(current_channel(managed_state<UpdateChannel>(app)));
  if (!feed) return Error{feed.error()};
  auto manager = platform::UpdateManager::create(feed.value());
  if (!manager) return Error{manager.error()};
  auto found = manager.value().check_for_updates();
  if (!found) return Error{found.error()};
  // An empty result means there is nothing newer: a success that stages nothing and sends no
  // event.
  if (!found.value()) return success();
  auto& release = *found.value();
  std::fprintf(stderr, "update %s found, downloading\n", release.version().c_str());
  if (auto s = manager.value().download_update(release); !s) return s;
  if (auto s = manager.value().apply_update(release, {.silent = true, .restart = false, .wait_for_pid = getpid()}); !s)
    return s;
  {
    // The inner block releases the lock before the event goes out, so a window that reacts with
    // apply_update finds the release stored and the lock free.
    auto pending = managed_state<PendingUpdate>(app).lock();
    if (!pending.poisoned()) *pending = release;
  }
  app.emit("update://ready", release.version());
  return success();
}

}  // namespace voram::updates
