#pragma once
// The one signed-in session kept across launches, and its stored text.
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "platform/result.h"

namespace voram::signin {

struct PersistedSession {
  std::string refresh_token;
  std::optional<std::string> device_id;
};

// The stored form: compact, `refresh_token` then `device_id`, the latter always written.
nlohmann::ordered_json to_json(const PersistedSession& session);
// The stored form as text; fails when a field is not valid UTF-8.
Result<std::string> stored_text(const PersistedSession& session);

// Reads a stored text: an object (members in any order, a missing `device_id` is null, unknown
// members skipped, a repeated member refused) or a two-element array in field order, with white
// space around it and nothing else after it.
Result<PersistedSession> read_persisted_session(std::string_view text);

}  // namespace voram::signin
