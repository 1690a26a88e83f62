#pragma once
// The commands that keep the session in the credential store: one entry, opened anew for every
// call, and no copy of the session anywhere else in the process.
#include <optional>
#include <string>

#include "lib/command_result.h"
#include "platform/credentials/credential_store.h"

namespace voram::signin {

CommandResult session_save(platform::CredentialStore& store, const std::string& refresh_token,
                           std::optional<std::string> device_id);
CommandResult session_load(platform::CredentialStore& store);
CommandResult session_clear(platform::CredentialStore& store);

}  // namespace voram::signin
