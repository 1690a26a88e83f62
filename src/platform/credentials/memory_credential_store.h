#pragma once
// An in-memory credential store with the same contract as the Secret Service backend, for unit
// tests: entries keyed by (service, user), and injectable failures per operation.
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "platform/credentials/credential_store.h"

namespace voram::platform {

class MemoryCredentialStore : public CredentialStore {
 public:
  using Key = std::pair<std::string, std::string>;

  // Failures to inject: each, when set, is the error text of that operation. `damaged` makes an
  // existing entry read as damaged.
  struct Faults {
    std::optional<std::string> open, read, write, remove, damaged;
  };

  Result<std::unique_ptr<CredentialEntry>> open(const std::string& service, const std::string& user) override {
    if (faults.open) return Error{*faults.open};
    return std::unique_ptr<CredentialEntry>(new Entry(*this, {service, user}));
  }

  std::map<Key, std::string> entries;
  Faults faults;

 private:
  class Entry : public CredentialEntry {
   public:
    Entry(MemoryCredentialStore& store, Key key) : store_(store), key_(std::move(key)) {}
    SecretRead read() override {
      if (store_.faults.read) return Error{*store_.faults.read};
      auto it = store_.entries.find(key_);
      if (it != store_.entries.end() && store_.faults.damaged) return SecretRead::damaged_entry(*store_.faults.damaged);
      return it == store_.entries.end() ? std::optional<std::string>() : std::optional(it->second);
    }
    Status write(const std::string& secret) override {
      if (store_.faults.write) return Error{*store_.faults.write};
      store_.entries[key_] = secret;
      return success();
    }
    Result<bool> remove() override {
      if (store_.faults.remove) return Error{*store_.faults.remove};
      return store_.entries.erase(key_) > 0;
    }

   private:
    MemoryCredentialStore& store_;
    Key key_;
  };
};

}  // namespace voram::platform
