#pragma once
// Every identity's layout, kept in memory for the life of the process, guarded by the tree
// revision, announced to all windows on change and written to its file by the flush thread.
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <unordered_map>

#include "layout/layout_records.h"
#include "lib/command_result.h"
#include "platform/webview/app_handle.h"
#include "platform/result.h"

namespace voram::layout {

class LayoutStore {
 public:
  // Files go to the layout folder resolved from the environment.
  LayoutStore();
  // Files go to `folder`; an error there makes every flush fail with that text.
  explicit LayoutStore(Result<std::filesystem::path> folder);

  LayoutStore(const LayoutStore&) = delete;
  LayoutStore& operator=(const LayoutStore&) = delete;

  IdentityLayout get(const std::string& identity);
  struct SetOutcome {
    LayoutSetResult result;
    std::optional<LayoutChange> change;  // set when the mutation was accepted
  };
  SetOutcome set(const std::string& identity, LayoutMutation mutation);

  // Writes every identity changed since the last flush, outside the store's lock. A failed write
  // leaves the identity dirty so the next flush retries; its error goes to standard error once.
  // False when the lock is poisoned.
  bool flush();

 private:
  class Guard;
  using Shared = std::shared_ptr<const nlohmann::json>;
  // A layout as the store keeps it. Values never change once stored, only get replaced, so a
  // snapshot (for the flush, a reply) shares them instead of copying trees under the lock.
  struct Stored {
    std::uint64_t tree_revision = 0;
    Shared tree;
    std::uint64_t panel_revision = 0;
    std::shared_ptr<const std::map<std::string, Shared>> panels;

    static Stored from(IdentityLayout layout);
    IdentityLayout copy() const;
  };
  Stored& entry(const std::string& identity);  // caller holds the lock

  const Result<std::filesystem::path> folder_;

  std::mutex mutex_;
  bool poisoned_ = false;                            // a holder failed while holding mutex_
  std::unordered_map<std::string, Stored> layouts_;  // guarded by mutex_
  std::set<std::string> dirty_;                      // guarded by mutex_

  // Serialises flushes (the flush thread and the one at exit) so an older copy never lands after
  // a newer one. Taken before mutex_, never while a command waits.
  std::mutex flush_mutex_;
  std::unordered_map<std::string, std::string> reported_errors_;  // guarded by flush_mutex_
};

CommandResult layout_get(const platform::AppHandle& app, LayoutStore& store, const std::string& identity);
CommandResult layout_set(const platform::AppHandle& app, LayoutStore& store, const std::string& identity,
                         LayoutMutation mutation);

// Starts the detached flush thread: every 400 ms it flushes the store managed by `app`.
void spawn_layout_flush(platform::AppHandle app);

// Flushes the managed store now, for an orderly exit; waits for a flush already running.
// False when the store's lock is poisoned.
bool flush_layouts(const platform::AppHandle& app);

}  // namespace voram::layout
