// The passkey commands over the software authenticator and an in-memory credential store, checked
// the way a relying party would: by webauthn_verifier, which shares no code with the client.
#include <gtest/gtest.h>

#include <regex>

#include "platform/credentials/memory_credential_store.h"
#include "platform/webauthn/software_authenticator.h"
#include "platform/webauthn/webauthn_client.h"
#include "signin/passkey_commands.h"
#include "webauthn_verifier.h"

namespace {

using namespace voram;
using namespace voram::signin;
using namespace voram::platform::webauthn;
using nlohmann::json;
using verifier::Cbor;

// Runs whole passkey ceremonies without hardware or a display. Options are built as JSON, parsed
// by the challenge readers, and passed with an origin to passkey_register or passkey_authenticate,
// which work on an authenticator backed by an in-memory store and a scripted user. The fixture's
// helpers decode the answers and check their bytes and signatures, and the tests then look at what
// was stored and whether the user was asked. Authentication needs an earlier registration in the
// same store, so the order of calls within a test matters. Later tests cover origin rules, a stub
// authenticator and the readers' error texts.
constexpr const char* kRpId = "voram.test";
constexpr const char* kOrigin = "https://voram.test";
const std::string kChallenge = "3q2-7w";  // 4 bytes: exercises the unpadded tail
const std::string kUserId = "dXNlci0x";   // "user-1"

// Stands in for the dialog: it returns `answer` at once and keeps the arguments of the calls. An
// empty `asked` therefore proves that a ceremony was refused before the user was involved.
class ScriptedPresence : public UserPresence {
 public:
  Consent answer = Consent::allowed;
  std::vector<ConsentRequest> asked;
  std::vector<std::chrono::milliseconds> limits;
  Consent confirm(const ConsentRequest& request, std::chrono::milliseconds limit) override {
    asked.push_back(request);
    limits.push_back(limit);
    return answer;
  }
};

json creation_options(json overrides = json::object()) {
  // Algorithm -8 is listed ahead of -7 (ES256), yet register_verified() expects an ES256 key, so
  // registration has to pass over an algorithm it does not support instead of failing on the first
  // entry.
  json public_key = {
      {"rp", {{"id", kRpId}, {"name", "Voram"}}},
      {"user", {{"id", kUserId}, {"name", "ada@voram.test"}, {"displayName", "Ada"}}},
      {"challenge", kChallenge},
      {"pubKeyCredParams", {{{"type", "public-key"}, {"alg", -8}}, {{"type", "public-key"}, {"alg", -7}}}},
      {"timeout", 1},
      {"attestation", "none"},
      {"authenticatorSelection", {{"residentKey", "preferred"}, {"userVerification", "preferred"}}},
  };
  // A merge patch goes into nested objects but replaces arrays whole. Overriding `rp.id` keeps
  // `rp.name`, while overriding `pubKeyCredParams` drops both default algorithms.
  public_key.merge_patch(overrides);
  return {{"publicKey", public_key}};
}

json request_options(json overrides = json::object()) {
  json public_key = {{"challenge", kChallenge}, {"rpId", kRpId}, {"timeout", 1}, {"userVerification", "preferred"}};
  public_key.merge_patch(overrides);
  return {{"publicKey", public_key}};
}

// Builds an override for request_options(), not complete options: the result is merged into
// `publicKey` and limits the ceremony to this one credential id.
json allow(const std::string& id) { return {{"allowCredentials", {{{"type", "public-key"}, {"id", id}}}}}; }

class PasskeyCommands : public ::testing::Test {
 protected:
  CommandResult do_register(const json& options, const std::string& origin = kOrigin) {
    auto challenge = read_passkey_creation_challenge(options);
    // EXPECT is used because gtest's ASSERT macros return without a value and so cannot be used in
    // a function that has a result.
    EXPECT_TRUE(challenge.ok()) << challenge.error();
    return passkey_register(authenticator, challenge.value(), origin);
  }
  CommandResult authenticate(const json& options, const std::string& origin = kOrigin) {
    auto challenge = read_passkey_request_challenge(options);
    EXPECT_TRUE(challenge.ok()) << challenge.error();
    return passkey_authenticate(authenticator, challenge.value(), origin);
  }
  // Registers and checks the result as a relying party would; answers the credential id and key.
  std::pair<std::string, Cbor> register_verified(const json& options = creation_options()) {
    CommandResult result = do_register(options);
    EXPECT_TRUE(result.ok()) << result.error_text();
    const auto& record = result.json();
    auto client_data = verifier::from_base64url(record["response"]["clientDataJSON"]);
    // The comparison is with exact text, not parsed JSON, so member order and the absence of
    // spaces are part of what is checked.
    EXPECT_EQ(std::string(client_data->begin(), client_data->end()),
              R"({"type":"webauthn.create","challenge":")" + kChallenge +
                  R"(","origin":"https://voram.test","crossOrigin":false})");
    auto object = verifier::decode_cbor(*verifier::from_base64url(record["response"]["attestationObject"]));
    EXPECT_TRUE(object.has_value());
    // Canonical CBOR: map keys in length-then-byte order, as relying parties may re-encode and compare.
    std::vector<Cbor> keys;
    for (const auto& [k, v] : std::get<verifier::CborMap>(object->value)) keys.push_back(k);
    // The key lengths are 3, 7 and 8, which gives this order; sorting by letters alone would put
    // `attStmt` first.
    EXPECT_EQ(keys, (std::vector<Cbor>{Cbor{std::string("fmt")}, Cbor{std::string("attStmt")},
                                       Cbor{std::string("authData")}}));
    EXPECT_EQ(*object->get(Cbor{std::string("fmt")}), Cbor{std::string("none")});
    EXPECT_EQ(*object->get(Cbor{std::string("attStmt")}), Cbor{verifier::CborMap{}});
    auto data = verifier::parse_authenticator_data(
        std::get<verifier::Bytes>(object->get(Cbor{std::string("authData")})->value));
    EXPECT_TRUE(data.has_value());
    EXPECT_EQ(data->rp_id_hash, verifier::sha256(verifier::bytes_of(kRpId)));
    // 0x41 is 0x01 (user present) plus 0x40 (attested credential data). The user verified bit,
    // 0x04, must stay clear because the scripted user only confirms presence.
    EXPECT_EQ(data->flags, 0x41) << "user present and attested credential data; never user verified";
    EXPECT_EQ(data->sign_count, 0u);
    EXPECT_EQ(data->credential_id, *verifier::from_base64url(record["rawId"]));
    EXPECT_EQ(data->aaguid, verifier::Bytes(16, 0));
    EXPECT_TRUE(verifier::is_es256_cose_key(*data->credential_public_key));
    keys.clear();
    for (const auto& [k, v] : std::get<verifier::CborMap>(data->credential_public_key->value)) keys.push_back(k);
    // These integer keys encode as the single bytes 01, 03, 20, 21 and 22, so the negative keys
    // sort after the positive ones and -1 comes before -2.
    EXPECT_EQ(keys, (std::vector<Cbor>{Cbor{1}, Cbor{3}, Cbor{-1}, Cbor{-2}, Cbor{-3}}));
    return {record["id"].get<std::string>(), *data->credential_public_key};
  }
  // Authenticates and verifies the signature with `key`; answers the signature counter.
  std::uint32_t authenticate_verified(const Cbor& key, const json& options) {
    CommandResult result = authenticate(options);
    EXPECT_TRUE(result.ok()) << result.error_text();
    const auto& response = result.json()["response"];
    auto auth_data = *verifier::from_base64url(response["authenticatorData"]);
    auto client_data = *verifier::from_base64url(response["clientDataJSON"]);
    EXPECT_EQ(std::string(client_data.begin(), client_data.end()),
              R"({"type":"webauthn.get","challenge":")" + kChallenge +
                  R"(","origin":"https://voram.test","crossOrigin":false})");
    // The signed message is the authenticator data followed by the SHA-256 of the client data, in
    // that order. Both parts are taken from the answer as received, since re-encoding either one
    // could change bytes and break the signature.
    verifier::Bytes message = auth_data;
    auto hash = verifier::sha256(client_data);
    message.insert(message.end(), hash.begin(), hash.end());
    EXPECT_TRUE(verifier::verify_es256(key, message, *verifier::from_base64url(response["signature"])));
    EXPECT_EQ(response["userHandle"], kUserId);
    auto data = verifier::parse_authenticator_data(auth_data);
    EXPECT_EQ(data->rp_id_hash, verifier::sha256(verifier::bytes_of(kRpId)));
    // Only user present is set. An assertion carries no attested credential data, so the 0x40 bit
    // seen at registration is absent here.
    EXPECT_EQ(data->flags, 0x01);
    return data->sign_count;
  }

  platform::MemoryCredentialStore store;
  ScriptedPresence presence;
  // Must stay declared after `store` and `presence`: members are initialised in declaration order,
  // and this initialiser uses both. Tests change the scripted answer and the store's faults later
  // and expect the authenticator to notice.
  SoftwareAuthenticator authenticator{store, "com.voram.desktop", presence};
};

TEST_F(PasskeyCommands, RegistrationAndAuthenticationVerifyWithACountThatRises) {
  auto [id, key] = register_verified();
  // Registration reports a count of 0, so the first signature carries 1. The count is read from
  // signed data, which means a wrong value cannot be hidden outside the signature.
  EXPECT_EQ(authenticate_verified(key, request_options(allow(id))), 1u);
  EXPECT_EQ(authenticate_verified(key, request_options()), 2u) << "discoverable sign-in finds the passkey";

  // One question for the registration and one for each of the two sign-ins, in that order, so
  // index 2 is the sign-in without an allow list.
  ASSERT_EQ(presence.asked.size(), 3u);
  EXPECT_EQ(presence.asked[0].rp_name, "Voram");
  EXPECT_EQ(presence.asked[0].account, "Ada (ada@voram.test)");
  EXPECT_EQ(presence.asked[2].rp_id, kRpId);
  for (auto limit : presence.limits) EXPECT_EQ(limit.count(), 60000) << "the options' timeout never sets the limit";

  // Stored under the application's service, one entry per credential plus the relying party's index.
  EXPECT_TRUE(store.entries.count({"com.voram.desktop", std::string("passkey:voram.test:") + id}));
  // The index holds the credential ids as a compact JSON array, here with a single element.
  EXPECT_EQ(store.entries.at({"com.voram.desktop", "passkey-index:voram.test"}), json::array({id}).dump());
}

TEST_F(PasskeyCommands, ANewPasskeyForTheSameAccountReplacesTheOldOne) {
  auto first = register_verified().first;
  // Both registrations use the default options and so the same user id under the same relying
  // party, which is what makes the second a replacement.
  auto second = register_verified().first;
  EXPECT_NE(first, second);
  // The old id must fail even when it is named in the allow list, so removing it from the index
  // alone would not be enough if its entry could still sign.
  EXPECT_FALSE(authenticate(request_options(allow(first))).ok());
  EXPECT_EQ(store.entries.at({"com.voram.desktop", "passkey-index:voram.test"}), json::array({second}).dump());
}

TEST_F(PasskeyCommands, AnswerRecordsKeepTheirMemberOrderAndUnpaddedBase64url) {
  const std::regex base64url("^[A-Za-z0-9_-]+$");
  // Challenge and user id lengths of every remainder modulo 3.
  for (const std::string bytes : {"AQ", "AQI", "AQID", "AQIDBA"}) {
    SCOPED_TRACE(bytes);
    // The patch changes only the user's id and keeps both names. Each round adds a different user
    // id to the same store, so the later userHandle check also requires the passkey just
    // registered to be the one that signs in without an allow list.
    auto registration = do_register(creation_options({{"challenge", bytes}, {"user", {{"id", bytes}}}}));
    ASSERT_TRUE(registration.ok()) << registration.error_text();
    const auto& r = registration.json();
    EXPECT_EQ(r.dump().find('='), std::string::npos);
    std::vector<std::string> keys;
    for (const auto& [k, v] : r.items()) keys.push_back(k);
    // This order is not alphabetical, so the answer has to be held in a JSON type that keeps
    // insertion order; plain nlohmann::json would sort the members.
    EXPECT_EQ(keys, (std::vector<std::string>{"id", "rawId", "response", "type", "extensions"}));
    keys.clear();
    for (const auto& [k, v] : r["response"].items()) keys.push_back(k);
    EXPECT_EQ(keys, (std::vector<std::string>{"attestationObject", "clientDataJSON", "transports"}));
    EXPECT_EQ(r["type"], "public-key");
    EXPECT_EQ(r["id"], r["rawId"]);
    EXPECT_EQ(r["extensions"].dump(), "{}");
    EXPECT_EQ(r["response"]["transports"].dump(), R"(["internal"])");
    for (const auto& v : {r["id"], r["response"]["attestationObject"], r["response"]["clientDataJSON"]}) {
      EXPECT_TRUE(std::regex_match(v.get<std::string>(), base64url)) << v;
    }

    auto assertion = authenticate(request_options({{"challenge", bytes}}));
    ASSERT_TRUE(assertion.ok()) << assertion.error_text();
    const auto& a = assertion.json();
    EXPECT_EQ(a.dump().find('='), std::string::npos);
    keys.clear();
    for (const auto& [k, v] : a.items()) keys.push_back(k);
    // Here `extensions` comes before `type`, the reverse of the registration record, so the two
    // records cannot share one member order.
    EXPECT_EQ(keys, (std::vector<std::string>{"id", "rawId", "response", "extensions", "type"}));
    keys.clear();
    for (const auto& [k, v] : a["response"].items()) keys.push_back(k);
    EXPECT_EQ(keys, (std::vector<std::string>{"authenticatorData", "clientDataJSON", "signature", "userHandle"}));
    // An assertion names both extensions with null even when neither was requested, whereas a
    // registration without extension requests answers an empty object.
    EXPECT_EQ(a["extensions"].dump(), R"({"appid":null,"hmac_get_secret":null})");
    EXPECT_EQ(a["response"]["userHandle"], bytes);
    for (const auto& v : {a["id"], a["response"]["authenticatorData"], a["response"]["signature"]}) {
      EXPECT_TRUE(std::regex_match(v.get<std::string>(), base64url)) << v;
    }
  }
}

TEST_F(PasskeyCommands, OriginsOutsideTheRelyingPartyAreRejectedBeforeAnyDialog) {
  struct Case {
    const char* origin;
    const char* rejection;  // empty: accepted
    // The origin expected in the client data, set only for accepted cases. It is the normalised
    // form: lower-case host, no path or query, and a port only if it is not the https default, so
    // `:443` disappears and `:8443` stays.
    const char* client_origin = "";
  };
  const Case cases[] = {
      {"voram.test", "invalid RP origin: relative URL without a base"},
      {"", "invalid RP origin: relative URL without a base"},
      {"https://", "invalid RP origin: empty host"},
      {"https://other.test", "invalid RP origin: host other.test is not the RP id voram.test or a subdomain of it"},
      {"https://notvoram.test",
       "invalid RP origin: host notvoram.test is not the RP id voram.test or a subdomain of it"},
      {"https://voram.test.evil",
       "invalid RP origin: host voram.test.evil is not the RP id voram.test or a subdomain of it"},
      {"http://voram.test", "invalid RP origin: scheme http is not https"},
      {"https://voram.test:99999", "invalid RP origin: invalid port number"},
      {"https://voram.test", "", "https://voram.test"},
      {"https://Login.VORAM.test/sign-in?x=1", "", "https://login.voram.test"},
      {"https://voram.test:443/", "", "https://voram.test"},
      {"https://voram.test:8443", "", "https://voram.test:8443"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.origin);
    // Questions and passkeys left from the previous case would blur the checks below, so both are
    // cleared. The sign-in then depends on the registration made in this same round.
    presence.asked.clear();
    store.entries.clear();
    auto registration = do_register(creation_options(), c.origin);
    auto assertion = authenticate(request_options(), c.origin);
    if (*c.rejection != '\0') {
      // A ceremony that wrongly succeeds yields an empty string, which differs from the expected
      // rejection and fails the check without asking a successful result for its error.
      EXPECT_EQ(registration.ok() ? "" : registration.error_text(), c.rejection);
      EXPECT_EQ(assertion.ok() ? "" : assertion.error_text(), c.rejection);
      EXPECT_TRUE(presence.asked.empty()) << "no dialog for a rejected origin";
    } else {
      ASSERT_TRUE(registration.ok()) << registration.error_text();
      ASSERT_TRUE(assertion.ok()) << assertion.error_text();
      auto client_data = json::parse(*verifier::from_base64url(assertion.json()["response"]["clientDataJSON"]));
      EXPECT_EQ(client_data["origin"], c.client_origin);
    }
  }
}

TEST(PasskeyOrigins, TheHostMustBeTheRpIdOrOneOfItsSubdomains) {
  const struct {
    const char* origin;
    const char* rp_id;
    bool accepted;
  } cases[] = {
      {"https://voram.test", "VORAM.Test", true},
      {"https://a.b.voram.test", "voram.test", true},
      {"https://evil-voram.test", "voram.test", false},
      {"https://voram.test", "login.voram.test", false},
      {"https://voram.test.", "voram.test", false},
      {"https://voram.test@evil.test", "voram.test", false},
      {"https://evil.test@voram.test", "voram.test", true},
      {"https://evil.test%2F.voram.test", "voram.test", false},
      {"https://voram.test", "", false},
      {"https://127.0.0.1", "127.0.0.1", true},
      {"https://127.0.0.1", "0.0.1", false},
      // A public suffix is refused as the RP id of a host below it, never of the host itself.
      {"https://voram.com", "com", false},
      {"https://login.voram.co.uk", "co.uk", false},
      {"https://voram.github.io", "github.io", false},
      {"https://a.b.kawasaki.jp", "kawasaki.jp", false},
      {"https://login.voram.co.uk", "voram.co.uk", true},
      {"https://voram.github.io", "voram.github.io", true},
      {"https://localhost", "localhost", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.origin) + " for " + c.rp_id);
    auto parsed = parse_origin(c.origin);
    // An origin that does not parse and one that fails the RP id check both count as refused; `&&`
    // keeps value() from being called on a failed parse.
    EXPECT_EQ(parsed.ok() && check_rp_origin(parsed.value(), c.rp_id).ok(), c.accepted);
  }
}

TEST_F(PasskeyCommands, APublicSuffixAsRpIdIsRefusedBeforeAnyDialog) {
  // `com` is a dot-bounded ending of voram.com, so the subdomain rule alone would let it through
  // and one passkey could serve unrelated sites. The separate public suffix rule is what gives
  // this error text.
  auto registration = do_register(creation_options({{"rp", {{"id", "com"}}}}), "https://voram.com");
  EXPECT_EQ(registration.ok() ? "" : registration.error_text(), "invalid RP origin: RP id com is a public suffix");
  auto assertion = authenticate(request_options({{"rpId", "com"}}), "https://voram.com");
  EXPECT_EQ(assertion.ok() ? "" : assertion.error_text(), "invalid RP origin: RP id com is a public suffix");
  EXPECT_TRUE(presence.asked.empty());
  EXPECT_TRUE(store.entries.empty());
}

TEST_F(PasskeyCommands, WithoutAnRpIdTheOriginsHostIsTheRelyingParty) {
  json options = creation_options();
  // With `rp.id` gone, the passkey is filed under the origin's host. The sign-in below omits
  // `rpId` too and finds it only when the host is the same.
  options["publicKey"]["rp"].erase("id");
  ASSERT_TRUE(do_register(options, "https://voram.test").ok());
  json request = request_options();
  request["publicKey"].erase("rpId");
  EXPECT_TRUE(authenticate(request, "https://voram.test").ok());
  EXPECT_FALSE(authenticate(request, "https://other.test").ok()) << "another host has its own passkeys";
}

TEST_F(PasskeyCommands, RefusedCeremoniesRejectWithTheKindInternal) {
  auto [id, key] = register_verified();
  // Puts a real passkey for a second relying party into the same store, so the case that uses its
  // id is refused for belonging elsewhere and not for being unknown.
  auto elsewhere = do_register(creation_options({{"rp", {{"id", "other.test"}}}}), "https://other.test");
  ASSERT_TRUE(elsewhere.ok()) << elsewhere.error_text();
  const std::string other_id = elsewhere.json()["id"];
  struct Case {
    const char* what;
    Consent consent;
    json registration;  // options overrides; null: the case has no registration
    json request;       // null: the case has no authentication
    // Whether the user must have been asked by the time of the refusal. Requests that cannot be
    // met, such as an unsupported algorithm, are refused without asking.
    bool dialog;
  };
  // An empty object means that the ceremony runs with the default options, unlike null, which
  // leaves it out. The two cancelling cases run both ceremonies, and the `excludeCredentials`
  // cases only a registration.
  const Case cases[] = {
      {"user cancels", Consent::cancelled, json::object(), json::object(), true},
      {"dialog times out", Consent::timed_out, json::object(), json::object(), true},
      // Refused only after the user was asked, so an excluded passkey shows no sooner than a new one.
      {"excluded credential",
       Consent::allowed,
       {{"excludeCredentials", {{{"type", "public-key"}, {"id", id}}}}},
       nullptr,
       true},
      {"excluded credential, user cancels",
       Consent::cancelled,
       {{"excludeCredentials", {{{"type", "public-key"}, {"id", id}}}}},
       nullptr,
       true},
      {"unknown allowed credential", Consent::allowed, nullptr, allow("AAAA"), false},
      {"credential of another relying party", Consent::allowed, nullptr, allow(other_id), false},
      {"user verification required",
       Consent::allowed,
       {{"authenticatorSelection", {{"userVerification", "required"}}}},
       {{"userVerification", "required"}},
       false},
      {"cross-platform attachment",
       Consent::allowed,
       {{"authenticatorSelection", {{"authenticatorAttachment", "cross-platform"}}}},
       nullptr,
       false},
      {"no supported algorithm",
       Consent::allowed,
       {{"pubKeyCredParams", {{{"type", "public-key"}, {"alg", -257}}}}},
       nullptr,
       false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    presence.answer = c.consent;
    presence.asked.clear();
    // A full copy of the stored entries, taken per case, so the comparison below also notices a
    // changed counter or a rewritten index.
    const auto before = store.entries;
    if (!c.registration.is_null()) {
      auto result = do_register(creation_options(c.registration));
      EXPECT_EQ(result.ok() ? "" : result.error_text(), "passkey register failed: Internal");
    }
    if (!c.request.is_null()) {
      auto result = authenticate(request_options(c.request));
      EXPECT_EQ(result.ok() ? "" : result.error_text(), "passkey auth failed: Internal");
    }
    EXPECT_EQ(!presence.asked.empty(), c.dialog);
    EXPECT_EQ(store.entries, before) << "a refused ceremony changes nothing stored";
  }
  presence.answer = Consent::allowed;
  // The refused sign-ins ran against this same passkey, yet its first successful signature still
  // has count 1.
  EXPECT_EQ(authenticate_verified(key, request_options(allow(id))), 1u) << "refusals did not use up the counter";
}

TEST_F(PasskeyCommands, CredentialStoreFailuresRejectWithTheKindInternal) {
  auto [id, key] = register_verified();
  // The fault's own text must not reach the caller: the expected errors carry only the kind
  // `Internal`.
  store.faults.write = "keyring is locked";
  EXPECT_EQ(do_register(creation_options()).error_text(), "passkey register failed: Internal");
  EXPECT_EQ(authenticate(request_options(allow(id))).error_text(), "passkey auth failed: Internal")
      << "no signature leaves without its counter stored";
  store.faults = {};
  // Reading fails now instead of writing, and without an allow list the sign-in has to look the
  // passkey up in the store.
  store.faults.read = "no Secret Service";
  EXPECT_EQ(authenticate(request_options()).error_text(), "passkey auth failed: Internal");
  store.faults = {};
  // The count is 1 because the sign-in that failed on its write stored nothing; once the faults
  // are lifted, the same passkey works on from its old state.
  EXPECT_EQ(authenticate_verified(key, request_options(allow(id))), 1u);

  // A damaged entry is refused, never signed with and never rewritten.
  const std::pair<std::string, std::string> entry_key{"com.voram.desktop", "passkey:voram.test:" + id};
  const json good = json::parse(store.entries.at(entry_key));
  // Each copy spoils one member of a valid entry, so a refusal can be traced to that member. The
  // two counters lie just outside an unsigned 32-bit value: -1 is below zero, and 4294967296 is
  // one more than the largest, 4294967295.
  json no_key = good, bad_key = good, negative = good, huge = good;
  no_key.erase("private_key");
  bad_key["private_key"] = "not base64url!";
  negative["sign_count"] = -1;
  huge["sign_count"] = 4294967296u;
  for (const std::string& damaged :
       {std::string("not json"), no_key.dump(), bad_key.dump(), negative.dump(), huge.dump()}) {
    SCOPED_TRACE(damaged);
    store.entries[entry_key] = damaged;
    EXPECT_EQ(authenticate(request_options(allow(id))).error_text(), "passkey auth failed: Internal");
    // Compares the text itself, so parsing the entry and writing it back in another form would
    // also fail.
    EXPECT_EQ(store.entries.at(entry_key), damaged);
  }
}

TEST_F(PasskeyCommands, RequestedCredPropsReportsADiscoverableCredential) {
  // Two extensions are requested but only `credProps` may appear in the answer; `hmacCreateSecret`
  // is left out altogether, not reported as null.
  auto result = do_register(creation_options({{"extensions", {{"credProps", true}, {"hmacCreateSecret", true}}}}));
  ASSERT_TRUE(result.ok());
  EXPECT_EQ(result.json()["extensions"].dump(), R"({"credProps":{"rk":true}})");
  auto assertion = authenticate(request_options({{"extensions", {{"appid", "https://voram.test/appid.json"}}}}));
  // A requested `appid` that was not used answers false, while one that was never requested
  // answers null, as in the member order test.
  EXPECT_EQ(assertion.json()["extensions"].dump(), R"({"appid":false,"hmac_get_secret":null})");
}

// An authenticator that answers without a user handle, as one may for a non-discoverable credential.
class NoUserHandleAuthenticator : public Authenticator {
 public:
  int api_version() const override { return 4; }
  bool user_verifying() const override { return true; }
  Result<MadeCredential> make_credential(const Bytes&, const std::string&, const CreationOptions&,
                                         std::chrono::milliseconds) override {
    // Ignores its arguments and returns fixed bytes with the optional parts left empty. The id
    // bytes 1, 2, 3 come back as text in the records test.
    return MadeCredential{{1, 2, 3}, {0xa0}, {}, std::nullopt};
  }
  Result<Assertion> get_assertion(const Bytes&, const std::string&, const RequestOptions&,
                                  std::chrono::milliseconds) override {
    return Assertion{{1, 2, 3}, {4}, {5}, std::nullopt};
  }
};

// Uses a stub with no store or user behind it, so nulls in the records come from how missing
// outputs are written and not from a failed ceremony.
TEST(PasskeyRecords, MissingAuthenticatorOutputsAreNull) {
  NoUserHandleAuthenticator authenticator;
  WebAuthnClient client(authenticator);
  EXPECT_EQ(client.api_version(), 4);
  EXPECT_TRUE(client.user_verifying_platform_authenticator());
  auto request = read_passkey_request_challenge(request_options());
  auto assertion = passkey_authenticate(authenticator, request.value(), kOrigin);
  ASSERT_TRUE(assertion.ok());
  EXPECT_TRUE(assertion.json()["response"]["userHandle"].is_null());
  EXPECT_EQ(assertion.json()["extensions"].dump(), R"({"appid":null,"hmac_get_secret":null})");
  auto creation = read_passkey_creation_challenge(creation_options({{"extensions", {{"credProps", true}}}}));
  auto registration = passkey_register(authenticator, creation.value(), kOrigin);
  ASSERT_TRUE(registration.ok());
  EXPECT_TRUE(registration.json()["response"]["transports"].is_null());
  // Requesting `credProps` brings the member into the answer, but the stub does not say whether
  // the credential is discoverable, so `rk` is null and not false.
  EXPECT_EQ(registration.json()["extensions"].dump(), R"({"credProps":{"rk":null}})");
  EXPECT_EQ(registration.json()["id"], "AQID");

  platform::MemoryCredentialStore store;
  ScriptedPresence presence;
  SoftwareAuthenticator software(store, "com.voram.desktop", presence);
  WebAuthnClient desktop(software);
  // The same client call that gave true for the stub gives false here, so the value comes from the
  // authenticator and is not fixed in the client.
  EXPECT_FALSE(desktop.user_verifying_platform_authenticator()) << "presence is not verification";
}

TEST(PasskeyChallenges, ReadersRejectIllFormedOptionsWithTheirMember) {
  struct Case {
    json value;
    // Selects the reader, because the same malformed value can be given to either one; the empty
    // object is tried with both.
    bool creation;
    const char* error;
  };
  json no_user_id = creation_options();
  no_user_id["publicKey"]["user"].erase("id");
  // The error texts name the place of the mistake as a path, with an index inside arrays. Padding
  // (`a==`) and the standard base64 characters `+` and `/` are refused, not tolerated. `mediation`
  // sits beside `publicKey`, so its case is built by hand instead of through an override, and its
  // path has no `publicKey` prefix.
  const Case cases[] = {
      {5, true, "invalid type: integer `5`, expected a map"},
      {json::object(), true, "missing field `publicKey`"},
      {json::object(), false, "missing field `publicKey`"},
      {no_user_id, true, "missing field `id` in `publicKey.user`"},
      {creation_options({{"challenge", 5}}), true,
       "invalid type: integer `5`, expected a string at `publicKey.challenge`"},
      {creation_options({{"challenge", "a=="}}), true,
       "invalid value: not base64url text, expected base64url at `publicKey.challenge`"},
      {creation_options({{"challenge", "a+b/"}}), true,
       "invalid value: not base64url text, expected base64url at `publicKey.challenge`"},
      {creation_options({{"pubKeyCredParams", {{{"type", "public-key"}, {"alg", 1.5}}}}}), true,
       "invalid type: floating point `1.5`, expected i64 at `publicKey.pubKeyCredParams[0].alg`"},
      {creation_options({{"excludeCredentials", {{{"type", "public-key"}}}}}), true,
       "missing field `id` in `publicKey.excludeCredentials[0]`"},
      {request_options({{"allowCredentials", "x"}}), false,
       "invalid type: string \"x\", expected a sequence at `publicKey.allowCredentials`"},
      {request_options({{"extensions", {{"hmacGetSecret", {{"salt1", true}}}}}}), false,
       "invalid type: boolean `true`, expected a string at `publicKey.extensions.hmacGetSecret.salt1`"},
      {{{"publicKey", request_options()["publicKey"]}, {"mediation", 1}},
       false,
       "invalid type: integer `1`, expected a string at `mediation`"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value.dump());
    // Copies the message into a string at once, because the result it is taken from is a temporary
    // that ends with this statement.
    std::string error =
        c.creation ? read_passkey_creation_challenge(c.value).error() : read_passkey_request_challenge(c.value).error();
    EXPECT_EQ(error, c.error);
  }
}

TEST(PasskeyChallenges, ReadersAcceptAbsentAndNullOptionalMembersAndIgnoreOthers) {
  // Gives the required members their barest accepted values: an empty user id and an empty
  // algorithm list are both valid to the reader. A null `timeout` counts as absent, and unknown
  // members are skipped inside `publicKey` and beside it.
  json creation = {{"publicKey",
                    {{"rp", {{"name", "Voram"}}},
                     {"user", {{"id", ""}, {"name", "a"}, {"displayName", "A"}}},
                     {"challenge", "AA"},
                     {"pubKeyCredParams", json::array()},
                     {"timeout", nullptr},
                     {"somethingNew", {1, 2}}}},
                   {"extra", true}};
  auto read = read_passkey_creation_challenge(creation);
  ASSERT_TRUE(read.ok()) << read.error();
  // The reader leaves the missing id unset and puts nothing in its place; the origin is not known
  // at this stage and comes in only when the ceremony runs.
  EXPECT_FALSE(read.value().public_key.rp.id.has_value());
  // Two characters hold 12 bits, of which the first 8 form one byte, so `AA` is a single zero byte
  // and not an empty challenge.
  EXPECT_EQ(read.value().public_key.challenge, (Bytes{0}));
  auto request = read_passkey_request_challenge({{"publicKey", {{"challenge", "AA"}}}, {"mediation", "conditional"}});
  ASSERT_TRUE(request.ok()) << request.error();
  EXPECT_EQ(request.value().mediation, "conditional");
  // An absent allow list reads as an empty one, so later code handles both as a sign-in not tied
  // to given credentials.
  EXPECT_TRUE(request.value().public_key.allow_credentials.empty());
}

}  // namespace
