// The credential store and the sign-in commands against the real Secret Service. These tests
// delete and replace the entries of the application, so they run only inside
// scripts/test-env.sh, which gives them a private keyring.
#include <glib.h>
#include <libsecret/secret.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <regex>
#include <string>
#include <vector>

#include "platform/credentials/credential_store.h"
#include "signin/device_fingerprint.h"
#include "signin/session_store.h"

namespace voram {
namespace {

struct Run {
  int exit_code;
  std::string out;
};

// Runs the probe in a process of its own: what it reads comes from the keyring, not from memory.
Run probe(std::vector<std::string> args) {
  std::vector<char*> argv{const_cast<char*>(VORAM_SESSION_PROBE)};
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  gchar* out = nullptr;
  gint status = 0;
  GError* error = nullptr;
  if (!g_spawn_sync(nullptr, argv.data(), nullptr, G_SPAWN_DEFAULT, nullptr, nullptr, &out, nullptr, &status, &error)) {
    ADD_FAILURE() << error->message;
    g_error_free(error);
    return {-1, ""};
  }
  std::string text = out;
  g_free(out);
  if (!text.empty() && text.back() == '\n') text.pop_back();
  return {g_spawn_check_wait_status(status, nullptr) ? 0 : 1, text};
}

bool in_test_env() { return std::getenv("VORAM_TEST_ENV") != nullptr; }

// Scenarios that need a keyring or bus of their own run in separate ctest entries.
bool in_scenario(const char* name) {
  const char* scenario = std::getenv("VORAM_KEYRING_SCENARIO");
  return scenario && std::string(scenario) == name;
}

class Keyring : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!in_test_env()) GTEST_SKIP() << "runs only inside scripts/test-env.sh (a private keyring)";
  }
};

TEST_F(Keyring, EntriesReadWriteReplaceAndDelete) {
  auto& store = platform::system_credential_store();
  auto opened = store.open("com.voram.desktop.test", "entry");
  ASSERT_TRUE(opened.ok()) << opened.error();
  auto& entry = *opened.value();
  ASSERT_TRUE(entry.remove().ok());

  auto missing = entry.read();
  ASSERT_TRUE(missing.ok()) << missing.error();
  EXPECT_FALSE(missing.value().has_value());

  for (const std::string secret : {"first", "", "second \xe2\x9c\x93 \"quoted\"\n"}) {
    ASSERT_TRUE(entry.write(secret).ok());
    auto read = entry.read();
    ASSERT_TRUE(read.ok() && read.value()) << (read.ok() ? "missing" : read.error());
    EXPECT_EQ(*read.value(), secret);
  }
  // A secret that is not text is a damaged entry, not a missing one.
  ASSERT_TRUE(entry.write("\xff\xfe").ok());
  auto damaged = entry.read();
  EXPECT_FALSE(damaged.ok());
  EXPECT_TRUE(damaged.damaged());
  // Another user of the same service is a different entry.
  auto other = store.open("com.voram.desktop.test", "other");
  ASSERT_TRUE(other.ok());
  EXPECT_FALSE(other.value()->read().value().has_value());

  EXPECT_TRUE(entry.remove().value());
  EXPECT_FALSE(entry.remove().value());
  EXPECT_FALSE(entry.read().value().has_value());
}

TEST_F(Keyring, SessionOutlivesTheProcessThatSavedIt) {
  ASSERT_EQ(probe({"clear"}).out, "null");
  EXPECT_EQ(probe({"load"}).out, "null");

  ASSERT_EQ(probe({"save", "refresh-1"}).out, "null");
  EXPECT_EQ(probe({"load"}).out, R"({"refresh_token":"refresh-1","device_id":null})");
  ASSERT_EQ(probe({"save", "refresh-2", "device-2"}).out, "null");
  EXPECT_EQ(probe({"load"}).out, R"({"refresh_token":"refresh-2","device_id":"device-2"})");

  EXPECT_EQ(probe({"clear"}).out, "null");
  EXPECT_EQ(probe({"clear"}).out, "null");
  EXPECT_EQ(probe({"load"}).out, "null");
}

TEST_F(Keyring, FingerprintIsStableAcrossRunsUntilItsEntryIsLost) {
  auto first = probe({"fingerprint"});
  ASSERT_EQ(first.exit_code, 0) << first.out;
  EXPECT_TRUE(std::regex_match(first.out, std::regex(R"("[0-9a-f]{64}")"))) << first.out;
  EXPECT_EQ(probe({"fingerprint"}).out, first.out);

  auto entry = platform::system_credential_store().open("com.voram.desktop", "device-fingerprint");
  ASSERT_TRUE(entry.ok());
  ASSERT_TRUE(entry.value()->remove().value());
  auto regenerated = probe({"fingerprint"});
  EXPECT_NE(regenerated.out, first.out);
  EXPECT_EQ(probe({"fingerprint"}).out, regenerated.out);
}

// Locking the default collection here cannot be undone without a prompt, so this runs in a
// keyring of its own (see CMakeLists.txt).
TEST(KeyringLocked, ALockedKeyringIsAnErrorNotAMissingEntry) {
  if (!in_scenario("locked")) GTEST_SKIP() << "runs in its own keyring";
  auto& store = platform::system_credential_store();
  ASSERT_EQ(signin::session_save(store, "tok", std::nullopt).serialise(), "null");

  GError* error = nullptr;
  SecretService* service = secret_service_get_sync(SECRET_SERVICE_LOAD_COLLECTIONS, nullptr, &error);
  ASSERT_NE(service, nullptr);
  SecretCollection* collection =
      secret_collection_for_alias_sync(service, SECRET_COLLECTION_DEFAULT, SECRET_COLLECTION_NONE, nullptr, &error);
  ASSERT_NE(collection, nullptr);
  GList* objects = g_list_append(nullptr, collection);
  ASSERT_GE(secret_service_lock_sync(service, objects, nullptr, nullptr, &error), 1);
  g_list_free(objects);
  g_object_unref(collection);
  g_object_unref(service);

  EXPECT_EQ(signin::session_load(store).serialise(), R"("keyring read failed: the keyring is locked")");
  EXPECT_EQ(signin::session_save(store, "tok", std::nullopt).serialise(),
            R"("keyring write failed: the keyring is locked")");
  EXPECT_EQ(signin::session_clear(store).serialise(), R"("keyring delete failed: the keyring is locked")");
}

TEST(KeyringUnreachable, NoSecretServiceRejectsEveryCommandAtInit) {
  if (!in_scenario("unreachable")) GTEST_SKIP() << "runs without a session bus";
  auto& store = platform::system_credential_store();
  for (const auto& result : {signin::session_load(store), signin::session_save(store, "tok", std::nullopt),
                             signin::session_clear(store), signin::get_device_fingerprint(store)}) {
    EXPECT_TRUE(result.error_text().starts_with("keyring init failed: ")) << result.error_text();
    EXPECT_GT(result.error_text().size(), sizeof("keyring init failed: "));
  }
}

}  // namespace
}  // namespace voram
