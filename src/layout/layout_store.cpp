/*
 * Keeps layouts in memory, hands out copies, applies mutations and writes changed layouts to disk
 * in the background. An identity's file is read on first use only; from then on the copy in memory
 * counts. Accepted mutations mark the identity dirty under the main lock, and a flush later takes
 * the dirty set with cheap snapshots and writes them with that lock released. An exception that
 * escapes while the lock is held poisons the store: reads and mutations then end the process, and
 * flushing returns false.
 */
#include "layout/layout_store.h"

#include <chrono>
#include <cstdio>
#include <exception>
#include <limits>
#include <memory>
#include <optional>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "layout/layout_file.h"

namespace voram::layout {

namespace {

using nlohmann::json;

constexpr auto kFlushPeriod = std::chrono::milliseconds(400);
constexpr auto kMaxRevision = std::numeric_limits<std::uint64_t>::max();

// _Exit runs no destructors or exit handlers, so changes not yet flushed stay unwritten.
[[noreturn]] void stop_program(const char* message) {
  std::fprintf(stderr, "%s\n", message);
  std::fflush(stderr);
  std::_Exit(101);
}

}  // namespace

// Holds the store's lock; a holder that leaves by an exception poisons the lock for good, since
// the layouts may be half changed.
class LayoutStore::Guard {
 public:
  explicit Guard(LayoutStore& store) : store_(store), lock_(store.mutex_) {}
  // The body runs before lock_ is released, so the flag is written under the mutex. Comparing with
  // the count at construction keeps a guard created during another exception's unwinding from
  // poisoning the store by itself.
  ~Guard() {
    if (std::uncaught_exceptions() > exceptions_) store_.poisoned_ = true;
  }
  bool poisoned() const { return store_.poisoned_; }

 private:
  LayoutStore& store_;
  std::lock_guard<std::mutex> lock_;
  int exceptions_ = std::uncaught_exceptions();
};

LayoutStore::LayoutStore() : LayoutStore(resolve_layout_folder()) {}

LayoutStore::LayoutStore(Result<std::filesystem::path> folder) : folder_(std::move(folder)) {}

// Each panel gets its own shared value, so changing one later leaves the others shared with
// earlier snapshots.
LayoutStore::Stored LayoutStore::Stored::from(IdentityLayout layout) {
  std::map<std::string, Shared> panels;
  for (auto& [id, value] : layout.panel_state.value.items())
    panels.emplace(id, std::make_shared<const json>(std::move(value)));
  return Stored{layout.tree.revision, std::make_shared<const json>(std::move(layout.tree.value)),
                layout.panel_state.revision, std::make_shared<const std::map<std::string, Shared>>(std::move(panels))};
}

// Needs no lock, since shared values are not modified once stored. The pointers must be set,
// though: a default-constructed Stored holds null ones.
IdentityLayout LayoutStore::Stored::copy() const {
  json panel_values = json::object();
  for (const auto& [id, value] : *panels) panel_values[id] = *value;
  return IdentityLayout{{tree_revision, *tree}, {panel_revision, std::move(panel_values)}};
}

LayoutStore::Stored& LayoutStore::entry(const std::string& identity) {
  auto it = layouts_.find(identity);
  // The file is read under the lock. If it is missing or invalid, the default layout with revision
  // 0 takes its place in memory.
  if (it == layouts_.end())
    it = layouts_.emplace(identity, Stored::from(load_identity_layout(folder_, identity))).first;
  return it->second;
}

IdentityLayout LayoutStore::get(const std::string& identity) {
  Stored snapshot;
  {
    Guard guard(*this);
    if (guard.poisoned()) stop_program("layout mutex poisoned");
    snapshot = entry(identity);
  }
  return snapshot.copy();
}

LayoutStore::SetOutcome LayoutStore::set(const std::string& identity, LayoutMutation mutation) {
  LayoutChange change{identity, "", std::nullopt, 0};
  std::optional<std::pair<std::uint64_t, Shared>> conflict;  // the stored tree, copied after the lock
  {
    Guard guard(*this);
    if (guard.poisoned()) stop_program("layout mutex poisoned");
    Stored& layout = entry(identity);
    // A revision never wraps: at the largest value the change is refused like a stale one.
    if (auto* tree = std::get_if<LayoutMutation::Tree>(&mutation.change)) {
      // With revision 4 stored, a change based on 4 is accepted and makes it 5; a second writer
      // still at 4 gets a conflict. Panel changes carry no base revision, so there the last one
      // wins.
      if (tree->base_revision != layout.tree_revision || layout.tree_revision == kMaxRevision) {
        conflict.emplace(layout.tree_revision, layout.tree);
      } else {
        layout.tree = std::make_shared<const json>(std::move(tree->value));
        change.domain = "tree";
        change.revision = ++layout.tree_revision;
      }
    } else if (layout.panel_revision == kMaxRevision) {
      // Conflict can only carry a tree, so a refused panel change returns the tree too.
      conflict.emplace(layout.tree_revision, layout.tree);
    } else {
      auto& panel = std::get<LayoutMutation::PanelState>(mutation.change);
      // Copies the map of pointers, not the panel values; snapshots taken earlier keep the old
      // map.
      auto panels = std::make_shared<std::map<std::string, Shared>>(*layout.panels);
      if (panel.value.is_null()) {
        // Removing an id that is not there still raises the revision and marks the identity dirty.
        panels->erase(panel.instance_id);
      } else {
        (*panels)[panel.instance_id] = std::make_shared<const json>(std::move(panel.value));
      }
      layout.panels = std::move(panels);
      change.domain = "panelState";
      change.instance_id = std::move(panel.instance_id);
      change.revision = ++layout.panel_revision;
    }
    if (!conflict) dirty_.insert(identity);
  }
  if (conflict) return SetOutcome{{LayoutSetResult::Conflict{{conflict->first, *conflict->second}}}, std::nullopt};
  return SetOutcome{{LayoutSetResult::Ok{change.revision}}, std::move(change)};
}

bool LayoutStore::flush() {
  std::lock_guard flushing(flush_mutex_);
  std::vector<std::pair<std::string, Stored>> snapshots;
  {
    Guard guard(*this);
    if (guard.poisoned()) return false;
    // The set is emptied under the same lock as the snapshots are taken, so a change made during
    // the writes below marks its identity again for the next flush.
    for (auto& identity : std::exchange(dirty_, {})) {
      auto it = layouts_.find(identity);
      if (it != layouts_.end()) snapshots.emplace_back(identity, it->second);
    }
  }

  std::vector<std::string> failed;
  for (const auto& [identity, layout] : snapshots) {
    Status written = success();
    try {
      written = write_identity_layout(folder_, identity, layout.copy());
    } catch (const std::exception& e) {
      written = Error{e.what()};
    }
    if (written) {
      // Forgetting the last error lets the same failure be printed again after a success.
      reported_errors_.erase(identity);
      continue;
    }
    failed.push_back(identity);
    auto [reported, first] = reported_errors_.try_emplace(identity, written.error());
    if (first || reported->second != written.error()) {
      reported->second = written.error();
      std::fprintf(stderr, "layout: flush failed for %s: %s\n", identity.c_str(), written.error().c_str());
    }
  }

  if (!failed.empty()) {
    Guard guard(*this);
    if (guard.poisoned()) return false;
    dirty_.insert(failed.begin(), failed.end());
  }
  // Failed writes still end in true; false stands for poisoning alone.
  return true;
}

CommandResult layout_get(const platform::AppHandle&, LayoutStore& store, const std::string& identity) {
  return CommandResult::value(to_web_json(store.get(identity)));
}

CommandResult layout_set(const platform::AppHandle& app, LayoutStore& store, const std::string& identity,
                         LayoutMutation mutation) {
  auto outcome = store.set(identity, std::move(mutation));
  // Windows may hear of the change before the caller has its reply.
  if (outcome.change) app.emit("layout:changed", to_json(*outcome.change));
  return CommandResult::value(to_json(outcome.result));
}

bool flush_layouts(const platform::AppHandle& app) {
  auto store = app.state<LayoutStore>();
  // With no managed store there is nothing to write, and true keeps the flush thread running.
  if (!store) return true;
  try {
    return store->flush();
  } catch (const std::exception& e) {
    // Thrown while the lock was held: the store is poisoned and the next flush says so.
    std::fprintf(stderr, "layout: flush failed: %s\n", e.what());
    return true;
  }
}

void spawn_layout_flush(platform::AppHandle app) {
  try {
    std::thread([app = std::move(app)] {
      for (;;) {
        std::this_thread::sleep_for(kFlushPeriod);
        if (!flush_layouts(app)) {
          std::fprintf(stderr, "layout mutex poisoned\n");
          return;
        }
      }
    }).detach();
  } catch (const std::system_error&) {
    // Without this thread, changes would stay in memory until flush_layouts is called elsewhere,
    // so a failed start ends the process.
    stop_program("failed to spawn thread");
  }
}

}  // namespace voram::layout
