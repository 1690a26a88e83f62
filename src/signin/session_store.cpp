/*
 * Saves, loads and removes the session as one text entry in the credential store. Each command
 * opens the entry under the same two names and reports a failure with a prefix naming the failed
 * step.
 */
#include "signin/session_store.h"

#include "signin/credential_names.h"
#include "signin/persisted_session.h"

namespace voram::signin {

CommandResult session_save(platform::CredentialStore& store, const std::string& refresh_token,
                           std::optional<std::string> device_id) {
  // Serializing comes before the store is touched, so a session that cannot be written as JSON
  // leaves the earlier entry in place.
  auto text = stored_text(PersistedSession{refresh_token, std::move(device_id)});
  if (!text) return CommandResult::error("session serialize failed: " + text.error());
  auto entry = store.open(kCredentialService, kSessionUser);
  if (!entry) return CommandResult::error("keyring init failed: " + entry.error());
  if (auto written = entry.value()->write(text.value()); !written)
    return CommandResult::error("keyring write failed: " + written.error());
  return CommandResult::value();
}

CommandResult session_load(platform::CredentialStore& store) {
  auto entry = store.open(kCredentialService, kSessionUser);
  if (!entry) return CommandResult::error("keyring init failed: " + entry.error());
  auto stored = entry.value()->read();
  // A damaged entry is an error here, whereas get_device_fingerprint replaces one.
  if (!stored) return CommandResult::error("keyring read failed: " + stored.error());
  // No stored session is a success without a value.
  if (!stored.value()) return CommandResult::value();
  auto session = read_persisted_session(*stored.value());
  if (!session) return CommandResult::error("session deserialize failed: " + session.error());
  // Rebuilt from the parsed session, so a stored array also comes back as an object.
  return CommandResult::value(to_json(session.value()));
}

CommandResult session_clear(platform::CredentialStore& store) {
  auto entry = store.open(kCredentialService, kSessionUser);
  if (!entry) return CommandResult::error("keyring init failed: " + entry.error());
  if (auto removed = entry.value()->remove(); !removed)
    return CommandResult::error("keyring delete failed: " + removed.error());
  return CommandResult::value();
}

}  // namespace voram::signin
