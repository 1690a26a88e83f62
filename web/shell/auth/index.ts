export { AuthProvider, useAuth } from "./AuthProvider";
export {
  createAuthStore,
  DEFAULT_AGE_POLICY,
  OAUTH_REDIRECT_URI,
  REFRESH_PERIOD_MS,
  type AgePolicy,
  type AuthPhase,
  type AuthStore,
  type RegistrationMode,
} from "./authStore";
export { createClient, waitForDeepLinkCallback } from "./createClient";
export { jwtSubject } from "./jwtSubject";
export { detectPlatform, isPasskeyPlatform, type PlatformKind } from "./platformKind";
