/*
 * Exercises the device fingerprint against an in-memory credential store whose faults can be
 * switched on. A call first consults the stored entry and answers its text; with a missing, empty
 * or damaged entry it hashes the system facts and a fresh UUID, stores the result and returns it.
 * Other store failures come back as errors. The tests tell the two paths apart by counting UUID
 * requests.
 */
#include "signin/device_fingerprint.h"

#include <gtest/gtest.h>

#include <regex>

#include "platform/credentials/memory_credential_store.h"

namespace voram::signin {
namespace {

using platform::MemoryCredentialStore;
const MemoryCredentialStore::Key kEntry{"com.voram.desktop", "device-fingerprint"};
const std::regex kHex64("[0-9a-f]{64}");

// Injected facts and UUIDs, counting how often a generation asked for them.
struct FakeSources {
  SystemFacts facts{"h", "o", "k", "c"};
  int generations = 0;
  // The first UUID is "uuid" and each later one "uuid-again", so the resulting hash shows which
  // generation it came from. Both lambdas capture this, so the object must outlive the sources it
  // hands out.
  FingerprintSources get() {
    return {[this] { return facts; },
            [this]() -> Result<std::string> { return "uuid" + std::string(generations++ ? "-again" : ""); }};
  }
};

TEST(DeviceFingerprint, HashesTheJoinedFactsAndUuid) {
  // printf 'h|o|k|c|uuid' | sha256sum, and the same without a host name
  EXPECT_EQ(fingerprint_of({"h", "o", "k", "c"}, "uuid"),
            "f4d995f6b9c884570e0fa8b4e47af13a4a8a8bb7eb2a63ab63a34c68231d30bd");
  EXPECT_EQ(fingerprint_of({"", "o", "k", "c"}, "uuid"),
            "d635a457d4ca55c750ed37575a92c3534a8576c8f52b39dd58e431f6880d7233");
}

TEST(DeviceFingerprint, GeneratesOnceThenAnswersTheStoredText) {
  MemoryCredentialStore store;
  FakeSources sources;
  auto first = get_device_fingerprint(store, sources.get());
  ASSERT_TRUE(first.ok()) << first.error_text();
  EXPECT_EQ(first.json(), "f4d995f6b9c884570e0fa8b4e47af13a4a8a8bb7eb2a63ab63a34c68231d30bd");
  EXPECT_EQ(store.entries.at(kEntry), first.json());
  // The second call must find the entry written by the first; had it generated, "uuid-again" would
  // change the hash and the count would be 2.
  EXPECT_EQ(get_device_fingerprint(store, sources.get()).json(), first.json());
  EXPECT_EQ(sources.generations, 1);
}

TEST(DeviceFingerprint, StoredTextDecidesWhetherToGenerate) {
  struct Case {
    std::optional<std::string> stored;
    bool generates;
  };
  // Absent and empty text both count as no fingerprint. Anything else is answered as it stands,
  // even a single space: it is neither trimmed nor checked for being a hash.
  const Case cases[] = {
      {std::nullopt, true},
      {"", true},
      {"not a hash at all \xe2\x9c\x93", false},
      {" ", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stored.value_or("<missing>"));
    MemoryCredentialStore store;
    if (c.stored) store.entries[kEntry] = *c.stored;
    FakeSources sources;
    auto answer = get_device_fingerprint(store, sources.get());
    ASSERT_TRUE(answer.ok()) << answer.error_text();
    EXPECT_EQ(sources.generations, c.generates ? 1 : 0);
    const std::string expected = c.generates ? fingerprint_of(sources.facts, "uuid") : *c.stored;
    EXPECT_EQ(answer.json(), expected);
    EXPECT_EQ(store.entries.at(kEntry), expected);
  }
}

TEST(DeviceFingerprint, RefusedWriteRejectsAndTheNextCallGeneratesAgain) {
  MemoryCredentialStore store;
  FakeSources sources;
  // The UUID is drawn before the write is refused, so this failed call already uses up "uuid". The
  // unsaved fingerprint is not kept for later, which is why the retry below ends with a count of 2
  // and "uuid-again".
  store.faults.write = "no space";
  auto refused = get_device_fingerprint(store, sources.get());
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.error_text(), "keyring persist failed: no space");
  EXPECT_FALSE(store.entries.contains(kEntry));

  store.faults.write.reset();
  auto answer = get_device_fingerprint(store, sources.get());
  ASSERT_TRUE(answer.ok());
  EXPECT_EQ(sources.generations, 2);
  EXPECT_EQ(answer.json(), fingerprint_of(sources.facts, "uuid-again"));
}

TEST(DeviceFingerprint, ADamagedEntryIsReplacedByANewFingerprint) {
  MemoryCredentialStore store;
  store.entries[kEntry] = "unreadable";
  // The entry exists but reads as damaged. The fault stays set during the call, so the replacement
  // has to be written without a successful read first.
  store.faults.damaged = "the keyring item's secret is not text";
  FakeSources sources;
  auto answer = get_device_fingerprint(store, sources.get());
  ASSERT_TRUE(answer.ok()) << answer.error_text();
  EXPECT_EQ(answer.json(), fingerprint_of(sources.facts, "uuid"));
  EXPECT_EQ(store.entries.at(kEntry), answer.json());
  // Once replaced, it is answered as stored.
  store.faults.damaged.reset();
  EXPECT_EQ(get_device_fingerprint(store, sources.get()).json(), answer.json());
  EXPECT_EQ(sources.generations, 1);
}

TEST(DeviceFingerprint, StoreFailuresOtherThanAMissingEntryNeverMakeANewIdentity) {
  MemoryCredentialStore store;
  store.entries[kEntry] = "kept";
  FakeSources sources;
  store.faults.read = "bus error";
  EXPECT_EQ(get_device_fingerprint(store, sources.get()).error_text(), "keyring read failed: bus error");
  // Assigning the whole struct also clears the read fault, leaving the failure to open as the one
  // under test.
  store.faults = {.open = "no service"};
  EXPECT_EQ(get_device_fingerprint(store, sources.get()).error_text(), "keyring init failed: no service");
  // Generating after a passing failure would overwrite a good entry, so the count must stay 0 and
  // the text "kept".
  EXPECT_EQ(sources.generations, 0);
  EXPECT_EQ(store.entries.at(kEntry), "kept");
}

TEST(DeviceFingerprint, SystemSourcesGiveVersion4UuidsAndDistinctFingerprints) {
  auto sources = system_fingerprint_sources();
  // The third group starts with the version digit 4, and the fourth with 8, 9, a or b, the variant
  // bits of RFC 4122.
  const std::regex v4("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}");
  for (int i = 0; i < 8; ++i) {
    auto uuid = sources.random_uuid();
    ASSERT_TRUE(uuid.ok());
    EXPECT_TRUE(std::regex_match(uuid.value(), v4)) << uuid.value();
  }
  MemoryCredentialStore one, two;
  // Two empty stores make both calls generate. The facts come from the same machine, so it is the
  // random UUID that has to set the fingerprints apart.
  auto a = get_device_fingerprint(one, sources), b = get_device_fingerprint(two, sources);
  ASSERT_TRUE(a.ok() && b.ok());
  EXPECT_TRUE(std::regex_match(a.json().get<std::string>(), kHex64));
  EXPECT_NE(a.json(), b.json());
}

}  // namespace
}  // namespace voram::signin
