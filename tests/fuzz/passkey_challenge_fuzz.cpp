// The passkey commands' challenge readers: any JSON argument is read or refused with a reason.
#include "fuzz_check.h"
#include "signin/passkey_challenges.h"

using namespace voram;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto value = nlohmann::json::parse(fuzz::text_of(data, size), nullptr, false);
  if (value.is_discarded()) return 0;
  if (auto creation = signin::read_passkey_creation_challenge(value); !creation)
    fuzz::check(!creation.error().empty(), "a refused creation challenge says why");
  if (auto request = signin::read_passkey_request_challenge(value); !request)
    fuzz::check(!request.error().empty(), "a refused request challenge says why");
  return 0;
}
