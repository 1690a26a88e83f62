/*
 * Keeps one fingerprint text per installation in the credential store. get_device_fingerprint
 * returns the stored text when there is one; only otherwise does it ask the sources for a UUID and
 * the machine's facts, hash them with fingerprint_of and write the result. A stored text is never
 * recomputed, so a later kernel or host name change does not alter it.
 */
#include "signin/device_fingerprint.h"

#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <array>

#include "platform/hex.h"
#include "signin/credential_names.h"

namespace voram::signin {
namespace {

Result<std::string> random_uuid_v4() {
  std::array<unsigned char, 16> b{};
  if (RAND_bytes(b.data(), static_cast<int>(b.size())) != 1) {
    char reason[256];
    ERR_error_string_n(ERR_get_error(), reason, sizeof reason);
    return Error{std::string("random source failed: ") + reason};
  }
  // The masks keep the random low bits and force the fixed high ones: 0xff becomes 0x4f here and
  // 0xbf in byte 8.
  b[6] = static_cast<unsigned char>((b[6] & 0x0f) | 0x40);  // version 4
  b[8] = static_cast<unsigned char>((b[8] & 0x3f) | 0x80);  // RFC 4122 variant
  std::string h = platform::lower_hex(b);
  return h.substr(0, 8) + "-" + h.substr(8, 4) + "-" + h.substr(12, 4) + "-" + h.substr(16, 4) + "-" + h.substr(20);
}

}  // namespace

FingerprintSources system_fingerprint_sources() { return {read_system_facts, random_uuid_v4}; }

// An unread fact is empty but keeps its separators, as in "pc||6.1||uuid". Changing the order or
// the separator changes every newly made fingerprint.
std::string fingerprint_of(const SystemFacts& facts, const std::string& uuid) {
  const std::string source =
      facts.host_name + "|" + facts.os_version + "|" + facts.kernel_version + "|" + facts.processor_brand + "|" + uuid;
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int size = 0;
  EVP_Digest(source.data(), source.size(), digest, &size, EVP_sha256(), nullptr);
  return platform::lower_hex(std::span<const unsigned char>(digest, size));
}

CommandResult get_device_fingerprint(platform::CredentialStore& store, const FingerprintSources& sources) {
  auto entry = store.open(kCredentialService, kDeviceFingerprintUser);
  if (!entry) return CommandResult::error("keyring init failed: " + entry.error());
  auto stored = entry.value()->read();
  // A missing, empty or damaged entry makes a new identity; a passing keyring error (locked,
  // unreachable) must not change the device the service sees.
  if (!stored && !stored.damaged()) return CommandResult::error("keyring read failed: " + stored.error());
  // Two levels are checked: the read succeeded, and an entry exists.
  if (stored && stored.value() && !stored.value()->empty()) return CommandResult::value(*stored.value());

  auto uuid = sources.random_uuid();
  if (!uuid) return CommandResult::error("fingerprint generation failed: " + uuid.error());
  const std::string fingerprint = fingerprint_of(sources.system_facts(), uuid.value());
  // The write must succeed first: a text handed out unsaved would differ on the next call, which
  // draws a new UUID.
  if (auto written = entry.value()->write(fingerprint); !written)
    return CommandResult::error("keyring persist failed: " + written.error());
  return CommandResult::value(fingerprint);
}

}  // namespace voram::signin
