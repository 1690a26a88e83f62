/*
 * Appends CBOR items to one output buffer, each starting with a head that holds its major type and
 * a number, in the shortest form that fits.
 */
#include "platform/webauthn/cbor_writer.h"

namespace voram::platform::webauthn {

void CborWriter::head(std::uint8_t major, std::uint64_t argument) {
  const std::uint8_t type = static_cast<std::uint8_t>(major << 5);
  if (argument < 24) {
    out_.push_back(type | static_cast<std::uint8_t>(argument));
    return;
  }
  // The number follows in big-endian order: 500 under major type 0 becomes 0x19 0x01 0xf4.
  int length = argument <= 0xff ? 1 : argument <= 0xffff ? 2 : argument <= 0xffffffffu ? 4 : 8;
  const std::uint8_t info = length == 1 ? 24 : length == 2 ? 25 : length == 4 ? 26 : 27;
  out_.push_back(type | info);
  for (int i = length - 1; i >= 0; --i) out_.push_back(static_cast<std::uint8_t>(argument >> (8 * i)));
}

CborWriter& CborWriter::integer(std::int64_t value) {
  if (value >= 0) {
    head(0, static_cast<std::uint64_t>(value));
  } else {
    // CBOR stores a negative n as -1 - n, so -7 is written as 6. Adding 1 before negating keeps
    // the smallest int64 from overflowing.
    head(1, static_cast<std::uint64_t>(-(value + 1)));
  }
  return *this;
}

CborWriter& CborWriter::bytes(std::span<const std::uint8_t> value) {
  head(2, value.size());
  out_.insert(out_.end(), value.begin(), value.end());
  return *this;
}

CborWriter& CborWriter::text(std::string_view value) {
  head(3, value.size());
  out_.insert(out_.end(), value.begin(), value.end());
  return *this;
}

// Writes only the head; the caller must follow it with exactly this many keys, each with its
// value.
CborWriter& CborWriter::map(std::uint64_t pairs) {
  head(5, pairs);
  return *this;
}

}  // namespace voram::platform::webauthn
