#include "updates/update_commands.h"

#include <unistd.h>

#include <cstdio>
#include <utility>

#include "layout/layout_store.h"
#include "updates/update_check.h"

namespace voram::updates {

CommandResult set_update_channel(const platform::AppHandle& app, UpdateChannel& channel, const std::string& name) {
  bool changed = false;
  {
    auto guard = channel.lock();
    if (guard.poisoned()) return CommandResult::error("channel state poisoned");
    changed = *guard != name;
    *guard = name;
  }
  if (changed) spawn_update_check(app);
  return CommandResult::value();
}

CommandResult apply_update(const platform::AppHandle& app, PendingUpdate& pending) {
  std::optional<platform::UpdateRelease> staged;
  {
    auto guard = pending.lock();
    if (guard.poisoned()) return CommandResult::error("update state poisoned");
    staged = std::exchange(*guard, std::nullopt);
  }
  if (!staged) return CommandResult::error("no update staged");
  auto feed = feed_address(current_channel(managed_state<UpdateChannel>(app)));
  if (!feed) return CommandResult::error(feed.error());
  auto manager = platform::UpdateManager::create(feed.value());
  if (!manager) return CommandResult::error(manager.error());
  auto applied = manager.value().apply_update(*staged, {.silent = false, .restart = true, .wait_for_pid = getpid()});
  if (!applied) return CommandResult::error(applied.error());
  // Layout changes of the last moments must not be lost; a poisoned layout store has nothing
  // trustworthy to write and does not hold the update back.
  (void)layout::flush_layouts(app);
  // At once and without closing the windows: the updater is waiting for this process to end.
  std::fflush(nullptr);
  _exit(0);
}

}  // namespace voram::updates
