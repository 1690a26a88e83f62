#pragma once
// A value or an error text: failures are values here, never exceptions across a boundary.
#include <cerrno>
#include <cstring>
#include <string>
#include <utility>
#include <variant>

namespace voram {

struct Error {
  std::string message;
};

template <class T>
class Result {
 public:
  Result(T value) : v_(std::move(value)) {}
  Result(Error error) : v_(std::move(error)) {}

  bool ok() const { return v_.index() == 0; }
  explicit operator bool() const { return ok(); }
  T& value() { return std::get<0>(v_); }
  const T& value() const { return std::get<0>(v_); }
  const std::string& error() const { return std::get<1>(v_).message; }

 private:
  std::variant<T, Error> v_;
};

struct Unit {};
using Status = Result<Unit>;
inline Status success() { return Unit{}; }

// "<what>: <strerror(errno)>", for error texts.
inline std::string errno_text(const std::string& what) { return what + ": " + std::strerror(errno); }

}  // namespace voram
