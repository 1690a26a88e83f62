// Passkeys against the real Secret Service, each ceremony in a program run of its own: a passkey
// registered in one run signs in the next ones with a rising counter. The consent dialog is real
// and answered by the test builds' scripted consent. Runs only inside scripts/test-env.sh.
#include <glib.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/credentials/credential_store.h"
#include "webauthn_verifier.h"

namespace {

using nlohmann::json;
using verifier::Cbor;

// What one probe run answered: the record, or the rejection text.
struct Answer {
  json value;
  std::string error;
};

Answer run_probe(const std::string& command, const json& challenge, const char* consent) {
  std::string challenge_text = challenge.dump();
  std::vector<char*> argv{const_cast<char*>(VORAM_PASSKEY_PROBE), const_cast<char*>(command.c_str()),
                          const_cast<char*>("https://keyring.voram.test"), challenge_text.data(), nullptr};
  gchar** env = g_environ_setenv(g_get_environ(), "VORAM_TEST_PASSKEY_CONSENT", consent, TRUE);
  gchar* out = nullptr;
  gint status = 0;
  GError* error = nullptr;
  const bool spawned =
      g_spawn_sync(nullptr, argv.data(), env, G_SPAWN_DEFAULT, nullptr, nullptr, &out, nullptr, &status, &error);
  g_strfreev(env);
  if (!spawned) {
    ADD_FAILURE() << error->message;
    g_error_free(error);
    return {};
  }
  const auto doc = json::parse(out, nullptr, false);
  g_free(out);
  EXPECT_TRUE(g_spawn_check_wait_status(status, nullptr));
  if (!doc.is_object()) return {nullptr, "probe printed no JSON"};
  return doc.contains("error") ? Answer{nullptr, doc["error"]} : Answer{doc["value"], ""};
}

class PasskeyKeyring : public ::testing::Test {
 protected:
  void SetUp() override {
    if (std::getenv("VORAM_TEST_ENV") == nullptr)
      GTEST_SKIP() << "runs only inside scripts/test-env.sh (a private keyring)";
  }
};

TEST_F(PasskeyKeyring, APasskeyRegisteredInOneRunSignsInTheNextWithARisingCounter) {
  const json creation = {{"publicKey",
                          {{"rp", {{"id", "keyring.voram.test"}, {"name", "Voram"}}},
                           {"user", {{"id", "dXNlci0y"}, {"name", "nyx@voram.test"}, {"displayName", "Nyx"}}},
                           {"challenge", "cmVnaXN0ZXI"},
                           {"pubKeyCredParams", {{{"type", "public-key"}, {"alg", -7}}}}}}};
  Answer registration = run_probe("register", creation, "approve");
  ASSERT_EQ(registration.error, "");
  const std::string id = registration.value["id"];
  auto object = verifier::decode_cbor(*verifier::from_base64url(registration.value["response"]["attestationObject"]));
  auto data =
      verifier::parse_authenticator_data(std::get<verifier::Bytes>(object->get(Cbor{std::string("authData")})->value));
  const Cbor key = *data->credential_public_key;

  // The credential lives in the keyring under its own entry.
  auto entry = voram::platform::system_credential_store().open("com.voram.desktop", "passkey:keyring.voram.test:" + id);
  ASSERT_TRUE(entry.ok()) << entry.error();
  auto secret = entry.value()->read();
  ASSERT_TRUE(secret.ok() && secret.value().has_value());

  std::uint32_t last = 0;
  for (const json& allow : {json{{{"type", "public-key"}, {"id", id}}}, json::array()}) {
    const json request = {
        {"publicKey", {{"challenge", "c2lnbi1pbg"}, {"rpId", "keyring.voram.test"}, {"allowCredentials", allow}}}};
    Answer assertion = run_probe("authenticate", request, "approve");
    ASSERT_EQ(assertion.error, "");
    EXPECT_EQ(assertion.value["id"], id);
    EXPECT_EQ(assertion.value["response"]["userHandle"], "dXNlci0y");
    auto auth_data = *verifier::from_base64url(assertion.value["response"]["authenticatorData"]);
    auto message = auth_data;
    auto hash = verifier::sha256(*verifier::from_base64url(assertion.value["response"]["clientDataJSON"]));
    message.insert(message.end(), hash.begin(), hash.end());
    EXPECT_TRUE(
        verifier::verify_es256(key, message, *verifier::from_base64url(assertion.value["response"]["signature"])));
    const std::uint32_t count = verifier::parse_authenticator_data(auth_data)->sign_count;
    EXPECT_GT(count, last);
    last = count;
  }

  const json request = {{"publicKey", {{"challenge", "AAAA"}, {"rpId", "keyring.voram.test"}}}};
  EXPECT_EQ(run_probe("authenticate", request, "cancel").error, "passkey auth failed: Internal");
  EXPECT_EQ(run_probe("register", creation, "cancel").error, "passkey register failed: Internal");
}

}  // namespace
