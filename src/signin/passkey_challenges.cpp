/*
 * Turns the JSON argument of a passkey command into typed WebAuthn options, or into one error
 * text. The entry points hand `publicKey` to creation_options or request_options, which wrap each
 * JSON object in a Member and pass its values to small typed readers. These readers share the
 * parameters (value, path), which lets list and optional take them as arguments. The first
 * mismatch throws a ReadError up to the entry point, so the order of reading decides which of
 * several mistakes is reported. Members that no reader asks for are passed over silently.
 */
#include "signin/passkey_challenges.h"

#include <limits>

#include "platform/json_reader.h"

namespace voram::signin {
namespace {

namespace wa = platform::webauthn;
using nlohmann::json;

// Thrown inside the readers only; the entry points turn it into an error value.
struct ReadError {
  std::string text;
};

// One JSON object being read, with where it sits, so that every error names its member.
class Member {
 public:
  // Only the path is copied. The object is held by reference, so the JSON value must outlive the
  // Member.
  Member(const json& object, std::string path) : object_(object), path_(std::move(path)) {}

  // A member's value, or nullptr when absent or null (null reads as absent for optional members).
  const json* find(const char* key) const {
    auto it = object_.find(key);
    return it == object_.end() || it->is_null() ? nullptr : &*it;
  }
  // Unlike find, this returns a null as it stands, so the typed reader that follows rejects it
  // with a type error instead of calling it missing.
  const json& require(const char* key) const {
    auto it = object_.find(key);
    if (it == object_.end()) {
      throw ReadError{"missing field `" + std::string(key) + "`" + (path_.empty() ? "" : " in `" + path_ + "`")};
    }
    return *it;
  }
  // For the path `publicKey.user`, the key `id` gives `publicKey.user.id`; at the top level, where
  // the path is empty, the key stands alone.
  std::string at(const char* key) const { return path_.empty() ? key : path_ + "." + key; }

 private:
  const json& object_;
  std::string path_;
};

// Being noreturn, it lets each reader convert the value right after its check without an else
// branch.
[[noreturn]] void type_error(const json& found, const char* expected, const std::string& path) {
  throw ReadError{platform::invalid_type(found, expected) + (path.empty() ? "" : " at `" + path + "`")};
}

Member object(const json& value, const std::string& path) {
  if (!value.is_object()) type_error(value, "a map", path);
  return Member(value, path);
}

std::string text(const json& value, const std::string& path) {
  if (!value.is_string()) type_error(value, "a string", path);
  return value.get<std::string>();
}

bool boolean(const json& value, const std::string& path) {
  if (!value.is_boolean()) type_error(value, "a boolean", path);
  return value.get<bool>();
}

double number(const json& value, const std::string& path) {
  if (!value.is_number()) type_error(value, "a number", path);
  return value.get<double>();
}

// A number written as 5.0 is a floating-point value to the JSON library and is refused.
// Non-negative integers are parsed as unsigned, so one above 9223372036854775807 has to be caught
// here; the conversion below would otherwise turn it negative.
std::int64_t integer(const json& value, const std::string& path) {
  if (!value.is_number_integer() ||
      (value.is_number_unsigned() && value.get<std::uint64_t>() > std::numeric_limits<std::int64_t>::max())) {
    type_error(value, "i64", path);
  }
  return value.get<std::int64_t>();
}

// text runs first, so a value that is not a string gives a type error; only a string that fails to
// decode gets the base64url message.
wa::Bytes bytes(const json& value, const std::string& path) {
  auto decoded = wa::base64url_decode(text(value, path));
  if (!decoded) throw ReadError{"invalid value: not base64url text, expected base64url at `" + path + "`"};
  return std::move(*decoded);
}

// Each element is read under its own indexed path, such as `publicKey.pubKeyCredParams[2]`. One
// bad element fails the whole list, and an empty array gives an empty vector.
template <class T, class Read>
std::vector<T> list(const json& value, const std::string& path, Read read) {
  if (!value.is_array()) type_error(value, "a sequence", path);
  std::vector<T> out;
  for (std::size_t i = 0; i < value.size(); ++i) out.push_back(read(value[i], path + "[" + std::to_string(i) + "]"));
  return out;
}

// Helpers for optional members: read when present, leave the default otherwise.
template <class T, class Read>
std::optional<T> optional(const Member& m, const char* key, Read read) {
  // A null counts as absent here, but a present value of the wrong type still throws: optional
  // does not mean lenient.
  const json* value = m.find(key);
  if (value == nullptr) return std::nullopt;
  return read(*value, m.at(key));
}

// Gives the list of strings the (value, path) form that optional expects of its reader.
std::vector<std::string> texts(const json& value, const std::string& path) {
  return list<std::string>(value, path, text);
}

wa::CredentialDescriptor descriptor(const json& value, const std::string& path) {
  Member m = object(value, path);
  // Braced initialisers run from left to right, so a fault in `type` is reported before one in
  // `id`. Absent transports become an empty list.
  return {text(m.require("type"), m.at("type")), bytes(m.require("id"), m.at("id")),
          optional<std::vector<std::string>>(m, "transports", texts).value_or(std::vector<std::string>{})};
}

std::vector<wa::CredentialDescriptor> descriptors(const json& value, const std::string& path) {
  return list<wa::CredentialDescriptor>(value, path, descriptor);
}

// The members `rp`, `user`, `challenge` and `pubKeyCredParams` are required, as are the names
// inside the first two and the user's id. The rest may be missing or null. An absent `rp.id` stays
// unset here; passkey_register then checks the origin against its own host.
wa::CreationOptions creation_options(const json& value, const std::string& path) {
  Member m = object(value, path);
  wa::CreationOptions o;
  Member rp = object(m.require("rp"), m.at("rp"));
  o.rp.id = optional<std::string>(rp, "id", text);
  o.rp.name = text(rp.require("name"), rp.at("name"));
  Member user = object(m.require("user"), m.at("user"));
  o.user.id = bytes(user.require("id"), user.at("id"));
  o.user.name = text(user.require("name"), user.at("name"));
  o.user.display_name = text(user.require("displayName"), user.at("displayName"));
  o.challenge = bytes(m.require("challenge"), m.at("challenge"));
  o.pub_key_cred_params = list<wa::CredentialParameters>(
      m.require("pubKeyCredParams"), m.at("pubKeyCredParams"), [](const json& v, const std::string& p) {
        Member param = object(v, p);
        return wa::CredentialParameters{text(param.require("type"), param.at("type")),
                                        integer(param.require("alg"), param.at("alg"))};
      });
  o.timeout = optional<double>(m, "timeout", number);
  // After this, an absent member, a null and an empty array can no longer be told apart.
  o.exclude_credentials = optional<std::vector<wa::CredentialDescriptor>>(m, "excludeCredentials", descriptors)
                              .value_or(std::vector<wa::CredentialDescriptor>{});
  // Presence is kept here: an empty object gives a selection whose four members are unset, while
  // an absent one gives no selection at all.
  o.authenticator_selection =
      optional<wa::AuthenticatorSelection>(m, "authenticatorSelection", [](const json& v, const std::string& p) {
        Member s = object(v, p);
        return wa::AuthenticatorSelection{
            optional<std::string>(s, "authenticatorAttachment", text), optional<std::string>(s, "residentKey", text),
            optional<bool>(s, "requireResidentKey", boolean), optional<std::string>(s, "userVerification", text)};
      });
  o.hints = optional<std::vector<std::string>>(m, "hints", texts).value_or(std::vector<std::string>{});
  o.attestation = optional<std::string>(m, "attestation", text);
  o.attestation_formats =
      optional<std::vector<std::string>>(m, "attestationFormats", texts).value_or(std::vector<std::string>{});
  if (const json* ext = m.find("extensions")) {
    Member e = object(*ext, m.at("extensions"));
    // The values fill the struct by position, and five of the six are optional booleans, so two
    // swapped lines would still compile. Keep them in the order of the struct's declaration.
    o.extensions = {optional<std::string>(e, "credentialProtectionPolicy", text),
                    optional<bool>(e, "enforceCredentialProtectionPolicy", boolean),
                    optional<bool>(e, "uvm", boolean),
                    optional<bool>(e, "credProps", boolean),
                    optional<bool>(e, "minPinLength", boolean),
                    optional<bool>(e, "hmacCreateSecret", boolean)};
  }
  return o;
}

// Only `challenge` is required; an absent `allowCredentials` becomes an empty list.
wa::RequestOptions request_options(const json& value, const std::string& path) {
  Member m = object(value, path);
  wa::RequestOptions o;
  o.challenge = bytes(m.require("challenge"), m.at("challenge"));
  o.timeout = optional<double>(m, "timeout", number);
  o.rp_id = optional<std::string>(m, "rpId", text);
  o.allow_credentials = optional<std::vector<wa::CredentialDescriptor>>(m, "allowCredentials", descriptors)
                            .value_or(std::vector<wa::CredentialDescriptor>{});
  o.user_verification = optional<std::string>(m, "userVerification", text);
  o.hints = optional<std::vector<std::string>>(m, "hints", texts).value_or(std::vector<std::string>{});
  if (const json* ext = m.find("extensions")) {
    Member e = object(*ext, m.at("extensions"));
    o.extensions.appid = optional<std::string>(e, "appid", text);
    o.extensions.uvm = optional<bool>(e, "uvm", boolean);
    // Once `hmacGetSecret` is present its `salt1` is required, while `salt2` may be missing or
    // null.
    o.extensions.hmac_get_secret = optional<
        wa::HmacGetSecretInput>(e, "hmacGetSecret", [](const json& v, const std::string& p) {
      Member h = object(v, p);
      return wa::HmacGetSecretInput{bytes(h.require("salt1"), h.at("salt1")), optional<wa::Bytes>(h, "salt2", bytes)};
    });
  }
  return o;
}

}  // namespace

// The argument itself has an empty path, so its own type error carries no "at" part. Only
// ReadError becomes an error value; other exceptions pass through to the caller.
Result<PasskeyCreationChallenge> read_passkey_creation_challenge(const json& value) {
  try {
    Member m = object(value, "");
    return PasskeyCreationChallenge{creation_options(m.require("publicKey"), "publicKey")};
  } catch (const ReadError& e) {
    return Error{e.text};
  }
}

Result<PasskeyRequestChallenge> read_passkey_request_challenge(const json& value) {
  try {
    Member m = object(value, "");
    // The options are read before `mediation`, so their errors win when both are wrong.
    return PasskeyRequestChallenge{request_options(m.require("publicKey"), "publicKey"),
                                   optional<std::string>(m, "mediation", text)};
  } catch (const ReadError& e) {
    return Error{e.text};
  }
}

}  // namespace voram::signin
