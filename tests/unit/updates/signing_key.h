#pragma once
// An Ed25519 key made for one test run, standing in for the release process's signing key.
#include <array>
#include <string>

struct evp_pkey_st;

namespace voram::test {

class SigningKey {
 public:
  SigningKey();
  ~SigningKey();
  SigningKey(const SigningKey&) = delete;
  SigningKey& operator=(const SigningKey&) = delete;
  std::array<unsigned char, 32> public_key() const;
  std::string public_hex() const;
  std::string sign(const std::string& message) const;

 private:
  evp_pkey_st* key_;
};

}  // namespace voram::test
