#pragma once
// The system's credential store: entries addressed by (service, user), each holding one secret
// text, persisting across launches. Every access opens its entry anew.
#include <memory>
#include <optional>
#include <string>

#include "platform/result.h"

namespace voram::platform {

// A read: the secret, std::nullopt when there is no entry, or an error. A locked or unreachable
// store is an error, never "missing"; so is a damaged entry (it exists, but its secret cannot be
// loaded or is not text), which damaged() tells apart for callers that can replace it.
class SecretRead : public Result<std::optional<std::string>> {
 public:
  using Result::Result;
  static SecretRead damaged_entry(std::string why) {
    SecretRead read(Error{std::move(why)});
    read.damaged_ = true;
    return read;
  }
  bool damaged() const { return damaged_; }

 private:
  bool damaged_ = false;
};

class CredentialEntry {
 public:
  virtual ~CredentialEntry() = default;
  virtual SecretRead read() = 0;
  // Creates the entry or replaces its secret.
  virtual Status write(const std::string& secret) = 0;
  // true when an entry was deleted, false when there was none.
  virtual Result<bool> remove() = 0;
};

class CredentialStore {
 public:
  virtual ~CredentialStore() = default;
  // Fails when the store cannot be reached (no Secret Service, for instance).
  virtual Result<std::unique_ptr<CredentialEntry>> open(const std::string& service, const std::string& user) = 0;
};

// The system's own store (the Secret Service on Linux), shared by the whole process.
CredentialStore& system_credential_store();

}  // namespace voram::platform
