#pragma once
// The fixed text that identifies this installation to the service. Generated once from facts of
// the machine and a random UUID, then kept in the credential store; the stored text is the
// fingerprint from then on.
#include <functional>
#include <string>

#include "lib/command_result.h"
#include "platform/credentials/credential_store.h"
#include "platform/result.h"
#include "signin/system_facts.h"

namespace voram::signin {

// Where a new fingerprint's ingredients come from; tests inject their own.
struct FingerprintSources {
  std::function<SystemFacts()> system_facts;
  std::function<Result<std::string>()> random_uuid;  // version 4, hyphenated lower case
};

FingerprintSources system_fingerprint_sources();

// SHA-256, in lower-case hexadecimal, of host | OS version | kernel | processor | uuid.
std::string fingerprint_of(const SystemFacts& facts, const std::string& uuid);

CommandResult get_device_fingerprint(platform::CredentialStore& store,
                                     const FingerprintSources& sources = system_fingerprint_sources());

}  // namespace voram::signin
