#pragma once
// What a release of the update feed is, and how we decide to trust one.
//
// A feed folder (<base><channel>-<platform>/) holds manifest.json, its Ed25519 signature
// manifest.sig (64 raw bytes over the exact manifest bytes) and the package it names. A
// downloaded release keeps the same three files under the install root's packages folder.
#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <utility>

#include "platform/installer/installer.h"
#include "platform/result.h"

struct evp_md_ctx_st;

namespace voram::platform {

// The feed's platform for a build target's processor (as CMake names it); empty for a processor we
// publish no releases for.
constexpr std::string_view update_platform_for(std::string_view processor) {
  if (processor == "x86_64" || processor == "AMD64" || processor == "amd64") return "linux-x64";
  if (processor == "aarch64" || processor == "arm64" || processor == "ARM64") return "linux-arm64";
  if (processor == "i386" || processor == "i686" || processor == "x86") return "linux-x86";
  return "";
}

// The platform of this build in feed addresses (the Windows build's is "win-x64").
inline constexpr std::string_view kUpdatePlatform = update_platform_for(VORAM_TARGET_PROCESSOR);
static_assert(!kUpdatePlatform.empty(), "the update feed has no releases for this build's processor");
// Packages above this size are refused before anything is downloaded.
inline constexpr std::uint64_t kMaxPackageBytes = 512ull << 20;
inline constexpr std::uint64_t kMaxManifestBytes = 64u << 10;
inline constexpr std::size_t kSignatureBytes = 64;
inline constexpr std::string_view kManifestFile = "manifest.json";
inline constexpr std::string_view kSignatureFile = "manifest.sig";

struct UpdateManifest {
  std::string version;
  std::string channel;
  std::string platform;
  std::string package;  // a plain file name inside the feed folder
  std::uint64_t size = 0;
  std::string sha256;  // lower-case hex
};

struct UpdateTrust {
  std::array<unsigned char, 32> signing_key{};  // Ed25519 public key
  std::string ca_file;                          // empty: the system's certificate authorities
};

// The key compiled into this build; test builds take the test feed's key and CA from the
// install root's test-trust folder instead.
Result<UpdateTrust> update_trust(const InstallLayout& layout);

// Checks the signature over the exact bytes first, then reads the fields strictly.
Result<UpdateManifest> verify_manifest(std::string_view manifest, std::string_view signature, const UpdateTrust& trust);

// A name that stays inside its folder: letters, digits, '.', '_', '+', '-', not starting with '.'.
bool is_plain_file_name(std::string_view name);

// An open file, closed on destruction.
class OpenFile {
 public:
  explicit OpenFile(int fd = -1) : fd_(fd) {}
  OpenFile(OpenFile&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  OpenFile& operator=(OpenFile&& other) noexcept;
  OpenFile(const OpenFile&) = delete;
  OpenFile& operator=(const OpenFile&) = delete;
  ~OpenFile();
  int fd() const { return fd_; }

 private:
  int fd_;
};

struct StagedRelease {
  UpdateManifest manifest;
  std::filesystem::path package;
  // The package as it was verified. Whoever installs reads these bytes, never the path again: a
  // file renamed over the package after the check must not be what gets installed.
  OpenFile package_file;
};

// Verifies a downloaded release again from disk: signature, version, platform, size and SHA-256.
Result<StagedRelease> verify_staged_release(const InstallLayout& layout, std::string_view version,
                                            const UpdateTrust& trust);

// Incremental SHA-256 with a lower-case hex result.
class Sha256 {
 public:
  Sha256();
  ~Sha256();
  Sha256(const Sha256&) = delete;
  Sha256& operator=(const Sha256&) = delete;
  void update(std::string_view bytes);
  std::string hex();

 private:
  ::evp_md_ctx_st* ctx_;
};

Result<std::string> read_file(const std::filesystem::path& path, std::uint64_t max_bytes);

}  // namespace voram::platform
