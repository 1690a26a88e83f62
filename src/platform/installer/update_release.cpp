/*
 * Establishes trust in a release step by step: the signing key vouches for the manifest bytes, and
 * the manifest vouches for the package's size and hash. update_trust supplies the key,
 * verify_manifest checks a manifest held in memory, and verify_staged_release runs that check on
 * the files on disk before hashing the package. The first failure ends the check and comes back as
 * an error text. The package is opened once and the same descriptor goes from the hashing loop to
 * the caller.
 */
#include "platform/installer/update_release.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <glib.h>
#include <openssl/evp.h>

#include <algorithm>
#include <cerrno>
#include <fstream>
#include <memory>

#include <nlohmann/json.hpp>

#include "platform/hex.h"

#ifndef VORAM_UPDATE_PUBLIC_KEY
#define VORAM_UPDATE_PUBLIC_KEY ""
#endif

namespace voram::platform {
namespace {

bool is_lower_hex(std::string_view s) {
  return std::all_of(s.begin(), s.end(), [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

// Trailing newlines and spaces are dropped first, so a key file may end in a line break. Both
// letter cases are accepted, unlike in a manifest's hash.
Result<std::array<unsigned char, 32>> parse_key(std::string_view hex) {
  while (!hex.empty() && (hex.back() == '\n' || hex.back() == ' ')) hex.remove_suffix(1);
  std::array<unsigned char, 32> key{};
  if (hex.empty()) return Error{"this build has no update signing key"};
  if (hex.size() != 64) return Error{"the update signing key is not 32 bytes of hex"};
  for (std::size_t i = 0; i < 32; ++i) {
    // g_ascii_xdigit_value gives -1 for a character that is not a hex digit. The pair "a3" becomes
    // 10 * 16 + 3 = 163.
    int hi = g_ascii_xdigit_value(hex[2 * i]), lo = g_ascii_xdigit_value(hex[2 * i + 1]);
    if (hi < 0 || lo < 0) return Error{"the update signing key is not 32 bytes of hex"};
    key[i] = static_cast<unsigned char>(hi * 16 + lo);
  }
  return key;
}

bool signature_matches(std::string_view message, std::string_view signature, const std::array<unsigned char, 32>& key) {
  if (signature.size() != kSignatureBytes) return false;
  std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> pkey(
      EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr, key.data(), key.size()), EVP_PKEY_free);
  std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), EVP_MD_CTX_free);
  // Ed25519 takes no separate digest, hence the null digest type, and it needs the whole message
  // in one EVP_DigestVerify call.
  if (!pkey || !ctx || EVP_DigestVerifyInit(ctx.get(), nullptr, nullptr, nullptr, pkey.get()) != 1) return false;
  // Only 1 means a valid signature; OpenSSL reports a mismatch as 0 and may report other errors as
  // negative, so a plain truth test would accept those.
  return EVP_DigestVerify(ctx.get(), reinterpret_cast<const unsigned char*>(signature.data()), signature.size(),
                          reinterpret_cast<const unsigned char*>(message.data()), message.size()) == 1;
}

}  // namespace

Result<UpdateTrust> update_trust(const InstallLayout& layout) {
  std::string key_text = VORAM_UPDATE_PUBLIC_KEY;
  UpdateTrust trust;
#ifdef VORAM_TEST_BUILD
  auto dir = layout.test_trust_dir();
  // An unreadable or oversized key file leaves the compiled-in key in place.
  if (auto text = read_file(dir / "update-key.hex", 1024)) key_text = text.value();
  if (std::filesystem::exists(dir / "ca.pem")) trust.ca_file = dir / "ca.pem";
#else
  (void)layout;
#endif
  auto key = parse_key(key_text);
  if (!key) return Error{key.error()};
  trust.signing_key = key.value();
  return trust;
}

Result<UpdateManifest> verify_manifest(std::string_view manifest, std::string_view signature,
                                       const UpdateTrust& trust) {
  // Must stay ahead of the parsing, so that the JSON parser and the field checks see only bytes
  // the key holder signed.
  if (!signature_matches(manifest, signature, trust.signing_key))
    return Error{"the update manifest's signature is not valid"};
  // With exceptions turned off, malformed JSON gives a discarded value, which is not an object and
  // so fails the next test.
  auto doc = nlohmann::json::parse(manifest, nullptr, false);
  if (!doc.is_object()) return Error{"the update manifest is not a JSON object"};
  UpdateManifest m;
  std::pair<const char*, std::string*> texts[] = {{"version", &m.version},
                                                  {"channel", &m.channel},
                                                  {"platform", &m.platform},
                                                  {"package", &m.package},
                                                  {"sha256", &m.sha256}};
  for (auto& [key, target] : texts) {
    auto it = doc.find(key);
    if (it == doc.end() || !it->is_string())
      return Error{std::string("the update manifest's \"") + key + "\" is missing or not a string"};
    *target = it->get<std::string>();
  }
  auto size = doc.find("size");
  // The parser stores integers without a minus sign as unsigned, so -1, 1.5 and "100" are all
  // refused here.
  if (size == doc.end() || !size->is_number_unsigned())
    return Error{"the update manifest's \"size\" is missing or not a byte count"};
  m.size = size->get<std::uint64_t>();
  // Lower case is required because the package check compares this text directly with Sha256::hex,
  // which writes lower case.
  if (m.sha256.size() != 64 || !is_lower_hex(m.sha256))
    return Error{"the update manifest's \"sha256\" is not a SHA-256 in lower-case hex"};
  // The name is later appended to the release's folder, so it must not contain a separator or be
  // "..".
  if (!is_plain_file_name(m.package)) return Error{"the update manifest's package name is not a plain file name"};
  return m;
}

bool is_plain_file_name(std::string_view name) {
  return !name.empty() && name.size() <= 255 && name[0] != '.' && std::all_of(name.begin(), name.end(), [](char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '.' || c == '_' ||
           c == '+' || c == '-';
  });
}

Result<StagedRelease> verify_staged_release(const InstallLayout& layout, std::string_view version,
                                            const UpdateTrust& trust) {
  // The version becomes part of a path in package_dir, so it is checked before the first file is
  // touched.
  if (!is_plain_file_name(version)) return Error{"the release name is not a plain file name"};
  auto dir = layout.package_dir(version);
  auto manifest_bytes = read_file(dir / kManifestFile, kMaxManifestBytes);
  if (!manifest_bytes) return Error{manifest_bytes.error()};
  // A file longer than 64 bytes fails in read_file, a shorter one in signature_matches.
  auto signature = read_file(dir / kSignatureFile, kSignatureBytes);
  if (!signature) return Error{signature.error()};
  auto manifest = verify_manifest(manifest_bytes.value(), signature.value(), trust);
  if (!manifest) return Error{manifest.error()};
  auto& m = manifest.value();
  // A valid signature only proves that the manifest was signed, not that it belongs in this
  // folder; a correctly signed manifest of another version stops here.
  if (m.version != version) return Error{"the downloaded manifest is for another release (" + m.version + ")"};
  if (m.platform != kUpdatePlatform)
    return Error{"the downloaded release is for another platform (" + m.platform + ")"};
  auto package = dir / m.package;
  // O_NOFOLLOW makes the open fail when the package itself is a symbolic link. The type check
  // below uses fstat on the descriptor, so it describes the very file that gets hashed.
  OpenFile file(open(package.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW));
  struct stat info {};
  if (file.fd() < 0 || fstat(file.fd(), &info) != 0 || !S_ISREG(info.st_mode))
    return Error{"the downloaded package " + package.string() + " cannot be read"};
  Sha256 hash;
  std::uint64_t total = 0;
  char buffer[1 << 16];
  for (;;) {
    ssize_t n = read(file.fd(), buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return Error{errno_text("reading " + package.string() + " failed")};
    if (n == 0) break;
    total += static_cast<std::uint64_t>(n);
    // Stops as soon as the file exceeds its signed size, so an oversized file is not read to its
    // end. With a size of 100000, a first read of 65536 bytes leaves room for 34464 more.
    if (total > m.size) break;
    hash.update(std::string_view(buffer, static_cast<std::size_t>(n)));
  }
  if (total != m.size || hash.hex() != m.sha256)
    return Error{"the downloaded package " + package.string() + " does not match its manifest"};
  // The loop has read through the descriptor, so its offset is at the end of the file; whoever
  // reads the package from it has to rewind first or read at explicit offsets.
  return StagedRelease{std::move(m), std::move(package), std::move(file)};
}

// Closes the descriptor held so far, then takes the other's and leaves -1 there, so that one
// descriptor is never closed by two objects. The self-test keeps an object assigned to itself from
// closing its own file.
OpenFile& OpenFile::operator=(OpenFile&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) close(fd_);
    fd_ = std::exchange(other.fd_, -1);
  }
  return *this;
}

OpenFile::~OpenFile() {
  if (fd_ >= 0) close(fd_);
}

Sha256::Sha256() : ctx_(EVP_MD_CTX_new()) { EVP_DigestInit_ex(ctx_, EVP_sha256(), nullptr); }
Sha256::~Sha256() { EVP_MD_CTX_free(ctx_); }
void Sha256::update(std::string_view bytes) { EVP_DigestUpdate(ctx_, bytes.data(), bytes.size()); }
// Finalises the context, so call it once, after the last update.
std::string Sha256::hex() {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int n = 0;
  EVP_DigestFinal_ex(ctx_, digest, &n);
  return lower_hex(std::span<const unsigned char>(digest, n));
}

Result<std::string> read_file(const std::filesystem::path& path, std::uint64_t max_bytes) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return Error{"cannot read " + path.string()};
  // The extra byte tells a file of exactly the limit from a longer one: with a limit of 64,
  // reading 65 bytes means too large. The whole buffer is allocated up front, whatever the file's
  // size.
  std::string bytes(max_bytes + 1, '\0');
  in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // Reaching the end of the file early is the normal case, so the stream's state is not tested and
  // gcount gives the length.
  bytes.resize(static_cast<std::size_t>(in.gcount()));
  if (bytes.size() > max_bytes) return Error{path.string() + " is larger than " + std::to_string(max_bytes) + " bytes"};
  return bytes;
}

}  // namespace voram::platform
