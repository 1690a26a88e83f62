#pragma once
// Passkeys kept in the system credential store, each under its own entry of the application's
// service: user "passkey:<rp id>:<credential id, base64url>" holds the private key,
// user handle, account names and signature counter; "passkey-index:<rp id>" lists that relying
// party's credential ids in registration order, because the store cannot enumerate entries.
// Nothing here is ever written to a file or a log.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/credentials/credential_store.h"
#include "platform/result.h"
#include "platform/webauthn/base64url.h"

namespace voram::platform::webauthn {

struct StoredCredential {
  Bytes id;
  std::string rp_id;
  Bytes user_handle;
  std::string user_name;
  std::string user_display_name;
  Bytes private_key;  // PKCS#8 DER
  std::uint32_t sign_count = 0;

  StoredCredential() = default;
  StoredCredential(const StoredCredential&) = default;
  StoredCredential(StoredCredential&&) = default;
  StoredCredential& operator=(const StoredCredential&) = default;
  StoredCredential& operator=(StoredCredential&&) = default;
  ~StoredCredential();
};

class CredentialVault {
 public:
  CredentialVault(CredentialStore& store, std::string service) : store_(store), service_(std::move(service)) {}

  // std::nullopt when the relying party has no credential of that id.
  Result<std::optional<StoredCredential>> find(const std::string& rp_id, const Bytes& id);
  // Every credential of the relying party, oldest first.
  Result<std::vector<StoredCredential>> all(const std::string& rp_id);
  // Creates or replaces the credential's entry and lists it in the index.
  Status save(const StoredCredential& credential);
  Status remove(const std::string& rp_id, const Bytes& id);

 private:
  Result<std::vector<std::string>> read_index(const std::string& rp_id);
  Status write_index(const std::string& rp_id, const std::vector<std::string>& ids);
  Result<std::optional<std::string>> read_entry(const std::string& user);
  Status write_entry(const std::string& user, const std::string& secret);
  Status remove_entry(const std::string& user);
  CredentialStore& store_;
  std::string service_;
};

}  // namespace voram::platform::webauthn
