/*
 * Checks how a saved session is read from text and how the save, load and clear commands behave on
 * an in-memory credential store. The first test gives raw text to the reader; the others run the
 * commands and compare the serialised answer or the error text. They reach behind the commands
 * through two members of the store: entries, to plant or inspect the stored text, and faults, to
 * make one operation fail.
 */
#include "signin/session_store.h"

#include <gtest/gtest.h>

#include "platform/credentials/memory_credential_store.h"
#include "signin/persisted_session.h"

namespace voram::signin {
namespace {

using platform::MemoryCredentialStore;
// Has to match the key that session_save writes to, since entries.at(kEntry) throws when there is
// no such entry.
const MemoryCredentialStore::Key kEntry{"com.voram.desktop", "session"};

struct ReadCase {
  // A view keeps its length, so rows with the sv suffix can hold a NUL byte; a plain literal would
  // end at the first one.
  std::string_view text;
  const char* refresh_token;  // null when the text must be refused
  std::optional<std::string> device_id;
  const char* cause = "";  // part of the refusal's text
};

// Unknown members are skipped, yet a repeated name at the top level is refused even when it is
// unknown, as with x; repeats inside a skipped value pass. The array form needs two elements, so a
// lone "r" reports length 1.
TEST(PersistedSessionReader, ReadsAcceptedFormsAndRefusesTheRest) {
  using namespace std::literals;
  const ReadCase cases[] = {
      {R"({"refresh_token":"r","device_id":"d"})", "r", "d"},
      {R"({"device_id":"d","refresh_token":"r"})", "r", "d"},
      {R"({"refresh_token":"r"})", "r", std::nullopt},
      {R"({"refresh_token":"r","device_id":null,"extra":{"x":[1,{"y":2}]}})", "r", std::nullopt},
      {R"({"refresh_token":"r","x":{"a":1,"a":2}})", "r", std::nullopt},  // inside a skipped member
      {" \n\t{\"refresh_token\":\"r\"} \r\n", "r", std::nullopt},
      {R"(["r",null])", "r", std::nullopt},
      {R"(["r","d"])", "r", "d"},
      {R"({"refresh_token":"\u00e9\ud83d\ude00"})", "\xc3\xa9\xf0\x9f\x98\x80", std::nullopt},
      {R"({"device_id":"d"})", nullptr, {}, "missing field `refresh_token`"},
      {R"({"refresh_token":"a","refresh_token":"b"})", nullptr, {}, "duplicate field `refresh_token`"},
      {R"({"refresh_token":"a","device_id":null,"device_id":"d"})", nullptr, {}, "duplicate field `device_id`"},
      {R"({"refresh_token":"a","x":1,"x":1})", nullptr, {}, "duplicate field `x`"},
      {R"({"refresh_token":"r"} x)", nullptr, {}, "parse error"},
      {R"({"refresh_token":"r"}{})", nullptr, {}, "parse error"},
      {R"({"refresh_token":"r")", nullptr, {}, "parse error"},
      {"", nullptr, {}, "parse error"},
      {R"(["r"])", nullptr, {}, "invalid length 1"},
      {R"(["r",null,null])", nullptr, {}, "invalid length 3"},
      {R"({"refresh_token":5})", nullptr, {}, "invalid type: number"},
      {R"({"refresh_token":null})", nullptr, {}, "invalid type: null"},
      {R"({"refresh_token":"r","device_id":7})", nullptr, {}, "invalid type: number"},
      {R"([null,"d"])", nullptr, {}, "invalid type: null"},
      {R"("r")", nullptr, {}, "invalid type: string"},
      {"null", nullptr, {}, "invalid type: null"},
      // The JSON lexer alone would stop at the NUL and read the first session.
      {"{\"refresh_token\":\"r\"}\0{\"refresh_token\":\"s\"}"sv, nullptr, {}, "NUL byte"},
      {"[\"r\",null]\0"sv, nullptr, {}, "NUL byte"},
      // Only white space may come before the value: a byte-order mark is not white space.
      {"\xef\xbb\xbf{\"refresh_token\":\"r\"}"sv, nullptr, {}, "byte-order mark"},
      {" \xef\xbb\xbf[\"r\",null]"sv, nullptr, {}, "parse error"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    auto read = read_persisted_session(c.text);
    if (c.refresh_token) {
      ASSERT_TRUE(read.ok()) << read.error();
      EXPECT_EQ(read.value().refresh_token, c.refresh_token);
      EXPECT_EQ(read.value().device_id, c.device_id);
    } else {
      ASSERT_FALSE(read.ok());
      EXPECT_NE(read.error().find(c.cause), std::string::npos) << read.error();
    }
  }
}

TEST(SessionStore, SavesTheCompactStoredFormAndLoadsItBack) {
  MemoryCredentialStore store;
  ASSERT_EQ(session_save(store, "tok", std::nullopt).serialise(), "null");
  EXPECT_EQ(store.entries.at(kEntry), R"({"refresh_token":"tok","device_id":null})");
  EXPECT_EQ(session_load(store).serialise(), R"({"refresh_token":"tok","device_id":null})");

  // Saving again replaces the entry, and the quotes in the device id must come back escaped.
  ASSERT_TRUE(session_save(store, "tok2", "dev \"1\"").ok());
  EXPECT_EQ(session_load(store).serialise(), R"({"refresh_token":"tok2","device_id":"dev \"1\""})");
}

TEST(SessionStore, MissingEntryLoadsAndClearsAsNullEveryTime) {
  MemoryCredentialStore store;
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(session_load(store).serialise(), "null");
    EXPECT_EQ(session_clear(store).serialise(), "null");
  }
  ASSERT_TRUE(session_save(store, "tok", "dev").ok());
  // The first clear removes an entry and the second finds none, yet both answer null.
  EXPECT_EQ(session_clear(store).serialise(), "null");
  EXPECT_EQ(session_clear(store).serialise(), "null");
  EXPECT_TRUE(store.entries.empty());
}

// Load parses the text and writes it out anew: the member x is dropped, refresh_token comes before
// device_id, and the array form turns into an object.
TEST(SessionStore, LoadAnswersTheStoredFormWhateverWasStored) {
  MemoryCredentialStore store;
  store.entries[kEntry] = R"( {"x":[1],"device_id":"d","refresh_token":"r"} )";
  EXPECT_EQ(session_load(store).serialise(), R"({"refresh_token":"r","device_id":"d"})");
  store.entries[kEntry] = R"(["r",null])";
  EXPECT_EQ(session_load(store).serialise(), R"({"refresh_token":"r","device_id":null})");
}

TEST(SessionStore, UnreadableTextFailsAndStaysUntilReplaced) {
  MemoryCredentialStore store;
  const std::string bad = R"({"refresh_token":"a","refresh_token":"b"})";
  store.entries[kEntry] = bad;
  // The second round shows that a failed load neither repairs nor removes the entry.
  for (int i = 0; i < 2; ++i) {
    auto loaded = session_load(store);
    ASSERT_FALSE(loaded.ok());
    EXPECT_EQ(loaded.error_text(), "session deserialize failed: duplicate field `refresh_token`");
    EXPECT_EQ(store.entries.at(kEntry), bad);
  }
  ASSERT_TRUE(session_save(store, "c", std::nullopt).ok());
  EXPECT_TRUE(session_load(store).ok());
}

TEST(SessionStore, TextThatIsNotUtf8IsRefusedBeforeTheStoreIsTouched) {
  MemoryCredentialStore store;
  // Works as a tripwire: if the command opened the store before it serialised the session, the
  // error would carry the keyring prefix instead.
  store.faults.open = "must not be opened";
  auto saved = session_save(store, "tok\xff", std::nullopt);
  ASSERT_FALSE(saved.ok());
  EXPECT_TRUE(saved.error_text().starts_with("session serialize failed: ")) << saved.error_text();
  // The byte c3 starts a two-byte sequence that is cut off here, so this covers a bad device id
  // beside a good token.
  EXPECT_EQ(session_save(store, "tok", std::string("\xc3")).error_text().rfind("session serialize failed: ", 0), 0u);
}

TEST(SessionStore, EveryStoreFailureRejectsWithItsPrefixAndKeepsTheSession) {
  using Fault = std::optional<std::string> MemoryCredentialStore::Faults::*;
  struct Case {
    Fault fault;
    CommandResult (*command)(platform::CredentialStore&);
    const char* expected;
  };
  // session_save takes more than the store, so this lambda fixes the other arguments; without
  // captures it converts to the function pointer in Case.
  auto save = [](platform::CredentialStore& s) { return session_save(s, "new", "d"); };
  const Case cases[] = {
      {&MemoryCredentialStore::Faults::open, save, "keyring init failed: boom"},
      {&MemoryCredentialStore::Faults::open, session_load, "keyring init failed: boom"},
      {&MemoryCredentialStore::Faults::open, session_clear, "keyring init failed: boom"},
      {&MemoryCredentialStore::Faults::write, save, "keyring write failed: boom"},
      {&MemoryCredentialStore::Faults::read, session_load, "keyring read failed: boom"},
      {&MemoryCredentialStore::Faults::remove, session_clear, "keyring delete failed: boom"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.expected);
    MemoryCredentialStore store;
    // Saved before the fault is set, so the last check can tell that the failed command neither
    // replaced nor removed the old session.
    ASSERT_TRUE(session_save(store, "old", std::nullopt).ok());
    store.faults.*c.fault = "boom";
    auto result = c.command(store);
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error_text(), c.expected);
    EXPECT_EQ(result.serialise(), nlohmann::json(c.expected).dump());
    EXPECT_EQ(store.entries.at(kEntry), R"({"refresh_token":"old","device_id":null})");
  }
}

}  // namespace
}  // namespace voram::signin
