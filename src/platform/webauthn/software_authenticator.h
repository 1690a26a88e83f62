#pragma once
// The platform authenticator of this desktop: ES256 keys made with OpenSSL, "none" attestation,
// credentials kept in the system credential store, user presence asked through `UserPresence`.
// It tests presence only, so it never sets the user-verified flag and refuses ceremonies that
// require verification.
#include <string>

#include "platform/credentials/credential_store.h"
#include "platform/webauthn/authenticator.h"

namespace voram::platform::webauthn {

class SoftwareAuthenticator : public Authenticator {
 public:
  // Credentials go to entries of `service` in `store`.
  SoftwareAuthenticator(CredentialStore& store, std::string service, UserPresence& presence)
      : store_(store), service_(std::move(service)), presence_(presence) {}

  int api_version() const override { return 1; }
  bool user_verifying() const override { return false; }
  Result<MadeCredential> make_credential(const Bytes& client_data_hash, const std::string& rp_id,
                                         const CreationOptions& options, std::chrono::milliseconds limit) override;
  Result<Assertion> get_assertion(const Bytes& client_data_hash, const std::string& rp_id,
                                  const RequestOptions& options, std::chrono::milliseconds limit) override;

 private:
  CredentialStore& store_;
  std::string service_;
  UserPresence& presence_;
};

}  // namespace voram::platform::webauthn
