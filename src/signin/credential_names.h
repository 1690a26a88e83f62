#pragma once
// The credential-store entries of the sign-in support, all under the application identifier.

namespace voram::signin {

inline constexpr const char* kCredentialService = "com.voram.desktop";
inline constexpr const char* kSessionUser = "session";
inline constexpr const char* kDeviceFingerprintUser = "device-fingerprint";

}  // namespace voram::signin
