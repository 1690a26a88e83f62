// The update manifest reader: whatever the manifest holds, a signature that is not exactly the
// release key's over exactly these bytes is refused, and so is a manifest changed after signing.
#include "fuzz_check.h"
#include "platform/installer/update_release.h"
#include "signing_key.h"

using namespace voram;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const test::SigningKey key;
  static const platform::UpdateTrust trust{key.public_key(), ""};
  const std::string manifest(fuzz::text_of(data, size));
  const std::string signature = key.sign(manifest);

  auto verified = platform::verify_manifest(manifest, signature, trust);
  if (!verified) fuzz::check(!verified.error().empty(), "a refusal says why");

  // One bit of the signature flipped, the place chosen by the input.
  std::string damaged = signature;
  const std::size_t bit = (size * 131 + (size ? data[size / 2] : 0)) % (damaged.size() * 8);
  damaged[bit / 8] = static_cast<char>(damaged[bit / 8] ^ (1 << (bit % 8)));
  fuzz::check(!platform::verify_manifest(manifest, damaged, trust), "a damaged signature is refused");
  fuzz::check(!platform::verify_manifest(manifest, signature.substr(1), trust), "a short signature is refused");
  fuzz::check(!platform::verify_manifest(manifest, signature + '\0', trust), "a long signature is refused");
  if (size > 0) {
    std::string changed = manifest;
    changed[bit % size] = static_cast<char>(changed[bit % size] ^ 1);
    fuzz::check(!platform::verify_manifest(changed, signature, trust), "a changed manifest is refused");
    fuzz::check(!platform::verify_manifest(manifest + ' ', signature, trust), "a longer manifest is refused");
  }
  return 0;
}
