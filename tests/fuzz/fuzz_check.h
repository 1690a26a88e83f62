#pragma once
// What every fuzz target shares: the input as text, and a check that stops the run with a
// reason; libFuzzer then writes the input that broke the contract.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace voram::fuzz {

inline std::string_view text_of(const std::uint8_t* data, std::size_t size) {
  return {reinterpret_cast<const char*>(data), size};
}

inline void check(bool holds, const char* contract) {
  if (holds) return;
  std::fprintf(stderr, "contract broken: %s\n", contract);
  std::abort();
}

}  // namespace voram::fuzz
