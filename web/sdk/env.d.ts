/// <reference types="vite/client" />

// Service endpoints given to the build; an empty or missing one falls back in development builds.
interface ImportMetaEnv {
  readonly VITE_API_BASE_URL?: string;
  readonly VITE_RIG_URL?: string;
  readonly VITE_WS_URL?: string;
  readonly VITE_VOICE_URL?: string;
  /** "1" in test builds only. */
  readonly VITE_TEST_HOOKS?: string;
  /** Public web origin of shared links. */
  readonly VITE_WEB_ORIGIN?: string;
}
