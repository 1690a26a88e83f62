/*
 * Stores each passkey as a JSON text under its own user name in the credential store, and each
 * relying party's ids as a JSON array under a second one. A lookup by id goes straight to the
 * passkey's entry, while listing walks the index and looks up each id in turn. Saving writes the
 * entry before the index and removing deletes it before the index, so a removal that stops halfway
 * leaves at worst a listed id without an entry, which listing skips. Texts that hold a private key
 * sit in wrappers that wipe them on scope exit.
 */
#include "platform/webauthn/credential_vault.h"

#include <openssl/crypto.h>

#include <algorithm>

#include <nlohmann/json.hpp>

namespace voram::platform::webauthn {
namespace {

// Id bytes 01 02 03 at example.com give "passkey:example.com:AQID". The prefix differs from that
// of `index_user`, so an entry and an index cannot share a name.
std::string entry_user(const std::string& rp_id, const Bytes& id) {
  return "passkey:" + rp_id + ":" + base64url_encode(id);
}
std::string index_user(const std::string& rp_id) { return "passkey-index:" + rp_id; }

// Clears a secret text before its memory goes back to the allocator.
struct WipedText {
  std::string text;
  // OPENSSL_cleanse is used because a plain memset before deallocation may be optimised away.
  ~WipedText() { OPENSSL_cleanse(text.data(), text.size()); }
};

// The private key's text member of a parsed or built entry, wiped before the document goes.
struct WipedEntry {
  nlohmann::json doc;
  ~WipedEntry() {
    // `find` gives end() on a document that is not an object, so this also holds after a failed
    // parse.
    if (auto it = doc.find("private_key"); it != doc.end() && it->is_string()) {
      auto& text = it->get_ref<std::string&>();
      OPENSSL_cleanse(text.data(), text.size());
    }
  }
};

// Rebuilds a credential from its entry's text. The RP id and credential id come from the
// arguments, because the text does not contain them.
Result<StoredCredential> parse(const std::string& secret, const std::string& rp_id, const Bytes& id) {
  // With exceptions off, malformed text yields a discarded value, which the object check below
  // turns into an error.
  const WipedEntry entry{nlohmann::json::parse(secret, nullptr, false)};
  const auto& doc = entry.doc;
  if (!doc.is_object()) return Error{"stored passkey is not readable"};
  auto text = [&](const char* key) -> std::optional<std::string> {
    auto it = doc.find(key);
    if (it == doc.end() || !it->is_string()) return std::nullopt;
    return it->get<std::string>();
  };
  // "*" is outside the base64url alphabet, so a missing handle takes the same path as a malformed
  // one.
  auto user_handle = base64url_decode(text("user_handle").value_or("*"));
  auto count = doc.find("sign_count");
  // The range is checked before the narrowing below: 4294967296 would otherwise become a count of
  // 0. Negative and fractional counts fail the unsigned test.
  if (!user_handle || count == doc.end() || !count->is_number_unsigned() || count->get<std::uint64_t>() > UINT32_MAX) {
    return Error{"stored passkey is incomplete"};
  }
  // Moved into the credential at once: its destructor wipes the key on every way out.
  StoredCredential credential;
  WipedText key_text{text("private_key").value_or("")};
  auto private_key = base64url_decode(key_text.text);
  if (!private_key || private_key->empty()) return Error{"stored passkey is incomplete"};
  credential.private_key = std::move(*private_key);
  credential.id = id;
  credential.rp_id = rp_id;
  credential.user_handle = std::move(*user_handle);
  // The account names are only for display, so a missing one becomes empty instead of failing the
  // whole credential.
  credential.user_name = text("user_name").value_or("");
  credential.user_display_name = text("user_display_name").value_or("");
  credential.sign_count = static_cast<std::uint32_t>(count->get<std::uint64_t>());
  return credential;
}

}  // namespace

// Reads one entry; std::nullopt when it does not exist.
Result<std::optional<std::string>> CredentialVault::read_entry(const std::string& user) {
  auto entry = store_.open(service_, user);
  if (!entry) return Error{entry.error()};
  return entry.value()->read();
}

Status CredentialVault::write_entry(const std::string& user, const std::string& secret) {
  auto entry = store_.open(service_, user);
  if (!entry) return Error{entry.error()};
  return entry.value()->write(secret);
}

// Passes on only a failure; anything else that `remove` reports is dropped.
Status CredentialVault::remove_entry(const std::string& user) {
  auto entry = store_.open(service_, user);
  if (!entry) return Error{entry.error()};
  auto removed = entry.value()->remove();
  if (!removed) return Error{removed.error()};
  return success();
}

// Runs for each copy, which wipes its own buffer. A moved-from credential has an empty key, so
// nothing is left to wipe there.
StoredCredential::~StoredCredential() { OPENSSL_cleanse(private_key.data(), private_key.size()); }

// A missing index means no passkeys yet and gives an empty list. An unreadable one is an error,
// which stops `save` and `remove` from overwriting it with a shorter list.
Result<std::vector<std::string>> CredentialVault::read_index(const std::string& rp_id) {
  auto secret = read_entry(index_user(rp_id));
  if (!secret) return Error{secret.error()};
  std::vector<std::string> ids;
  if (!secret.value()) return ids;
  const auto doc = nlohmann::json::parse(*secret.value(), nullptr, false);
  if (!doc.is_array()) return Error{"passkey index is not readable"};
  for (const auto& id : doc) {
    if (id.is_string()) ids.push_back(id.get<std::string>());
  }
  return ids;
}

Status CredentialVault::write_index(const std::string& rp_id, const std::vector<std::string>& ids) {
  // Removing the last passkey deletes the index entry instead of storing "[]"; `read_index` treats
  // both alike.
  if (ids.empty()) return remove_entry(index_user(rp_id));
  return write_entry(index_user(rp_id), nlohmann::json(ids).dump());
}

Result<std::optional<StoredCredential>> CredentialVault::find(const std::string& rp_id, const Bytes& id) {
  auto secret = read_entry(entry_user(rp_id, id));
  if (!secret) return Error{secret.error()};
  if (!secret.value()) return std::optional<StoredCredential>();
  WipedText text{std::move(*secret.value())};
  auto credential = parse(text.text, rp_id, id);
  if (!credential) return Error{credential.error()};
  return std::optional(std::move(credential.value()));
}

Result<std::vector<StoredCredential>> CredentialVault::all(const std::string& rp_id) {
  auto ids = read_index(rp_id);
  if (!ids) return Error{ids.error()};
  std::vector<StoredCredential> credentials;
  for (const auto& text : ids.value()) {
    auto id = base64url_decode(text);
    // An id that does not decode cannot name an entry, so it is skipped; an entry that exists but
    // cannot be parsed fails the whole listing.
    if (!id) continue;
    auto credential = find(rp_id, *id);
    if (!credential) return Error{credential.error()};
    // An entry removed behind our back (a keyring manager, say) simply no longer counts.
    if (credential.value()) credentials.push_back(std::move(*credential.value()));
  }
  return credentials;
}

Status CredentialVault::save(const StoredCredential& credential) {
  // The index is read before anything is written, so an unreadable index fails the save while no
  // new key is in the store.
  auto ids = read_index(credential.rp_id);
  if (!ids) return Error{ids.error()};
  WipedEntry entry{{
      {"user_handle", base64url_encode(credential.user_handle)},
      {"user_name", credential.user_name},
      {"user_display_name", credential.user_display_name},
      {"sign_count", credential.sign_count},
  }};
  // Added once the wrapper exists, so its destructor covers the key from the moment the document
  // holds it.
  entry.doc["private_key"] = base64url_encode(credential.private_key);
  WipedText secret{entry.doc.dump()};
  const std::string user = entry_user(credential.rp_id, credential.id);
  if (auto written = write_entry(user, secret.text); !written) return written;
  const std::string id = base64url_encode(credential.id);
  // An id already listed keeps its place. Saving a raised counter therefore does not make an old
  // passkey the newest.
  if (std::find(ids.value().begin(), ids.value().end(), id) != ids.value().end()) return success();
  ids.value().push_back(id);
  if (auto listed = write_index(credential.rp_id, ids.value()); !listed) {
    // A credential nobody can find again must not keep its key in the store.
    (void)remove_entry(user);
    return listed;
  }
  return success();
}

Status CredentialVault::remove(const std::string& rp_id, const Bytes& id) {
  if (auto removed = remove_entry(entry_user(rp_id, id)); !removed) return removed;
  auto ids = read_index(rp_id);
  if (!ids) return Error{ids.error()};
  // Erasing an id that is not listed changes nothing, and the list is then written back as it was.
  std::erase(ids.value(), base64url_encode(id));
  return write_index(rp_id, ids.value());
}

}  // namespace voram::platform::webauthn
