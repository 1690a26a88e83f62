// The stored session reader: an accepted session is stored as a text that reads the same.
#include "fuzz_check.h"
#include "signin/persisted_session.h"

using namespace voram;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto session = signin::read_persisted_session(fuzz::text_of(data, size));
  if (!session) {
    // A refused text needs a reason, and nothing of it is stored.
    fuzz::check(!session.error().empty(), "a refusal says why");
    return 0;
  }
  auto text = signin::stored_text(session.value());
  fuzz::check(text.ok(), "an accepted session can be stored");
  // The second read starts from the text the writer produced, which may differ from the fuzz input
  // in layout.
  auto again = signin::read_persisted_session(text.value());
  fuzz::check(again.ok(), "a stored session reads back");
  fuzz::check(again.value().refresh_token == session.value().refresh_token &&
                  again.value().device_id == session.value().device_id,
              "a stored session reads back as the session that was stored");
  // Only two fields are compared above. Storing the session again and comparing whole texts also
  // shows a difference in anything else the stored text holds.
  fuzz::check(signin::stored_text(again.value()).value() == text.value(), "storing is stable");
  return 0;
}
