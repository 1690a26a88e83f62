#pragma once
// Lower-case hex of bytes: the form digests, keys and nonces take in texts.
#include <span>
#include <string>

namespace voram::platform {

inline std::string lower_hex(std::span<const unsigned char> bytes) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string out;
  out.reserve(bytes.size() * 2);
  for (unsigned char b : bytes) {
    out += kDigits[b >> 4];
    out += kDigits[b & 0x0f];
  }
  return out;
}

}  // namespace voram::platform
