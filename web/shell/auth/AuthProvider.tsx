import { createContext, onCleanup, useContext, type ParentProps } from "solid-js";
import { createAuthStore, type AuthStore } from "./authStore";

const AuthContext = createContext<AuthStore>();

/** Makes the window's auth store once and gives it to everything below. */
export function AuthProvider(props: ParentProps<{ store?: AuthStore }>) {
  const store = props.store ?? createAuthStore();
  // Test builds let the end-to-end tests drive the sign-in flows that the screens start.
  if (import.meta.env.VITE_TEST_HOOKS === "1") (window as { __voramAuth?: AuthStore }).__voramAuth = store;
  onCleanup(() => store.dispose());
  return <AuthContext.Provider value={store}>{props.children}</AuthContext.Provider>;
}

export function useAuth(): AuthStore {
  const store = useContext(AuthContext);
  if (!store) throw new Error("useAuth must be used inside <AuthProvider>");
  return store;
}
