// The sign-in screen's state and its two ways in: a browser sign-in with a provider and a passkey
// sign-in with the e-mail code step. The screen makes one store and only reads and calls.
import { batch, createSignal } from "solid-js";
import { PasskeyCodeRequiredError } from "../../sdk";
import { mapSignInError, type SignInStatus } from "./signInErrors";
import type { ProviderId } from "./providers";
import type { RegistrationMode } from "../auth";

interface DeviceInfo {
  deviceType?: string;
}

/** What the screen needs of the window's service client. */
export interface SignInClient {
  loginWithOAuth(
    provider: string,
    redirect: string,
    device: DeviceInfo,
    options: { claimCode?: string; email?: string },
  ): Promise<unknown>;
  loginWithPasskey(email: string, device: DeviceInfo, options: { claimCode?: string }, code?: string): Promise<unknown>;
  requestRecoveryCode(email: string): Promise<unknown>;
}

export interface SignInDeps {
  sdk: SignInClient;
  oauthRedirectUri: string;
  registrationMode: () => RegistrationMode;
  completeSignIn(): Promise<void>;
}

const DESKTOP: DeviceInfo = { deviceType: "desktop" };
const orNone = (text: string) => text.trim() || undefined;

export type SignInStore = ReturnType<typeof createSignInStore>;

export function createSignInStore(deps: SignInDeps) {
  const [status, setStatus] = createSignal<SignInStatus>({ kind: "none" });
  const [passkeyFormOpen, setPasskeyFormOpen] = createSignal(false);
  const [inviteCode, setInviteCodeRaw] = createSignal("");
  const [email, setEmail] = createSignal("");
  const [code, setCode] = createSignal("");
  const [lastProvider, setLastProvider] = createSignal<ProviderId>();
  // The kind of sign-in started last: the one a refusal's invite form sends again.
  const [lastKind, setLastKind] = createSignal<"provider" | "passkey">();
  const [gateUnlocked, setGateUnlocked] = createSignal(false);

  const running = () => status().kind === "busy" || status().kind === "passkey_busy";
  const busyProvider = () => {
    const current = status();
    return current.kind === "busy" ? (current.provider as ProviderId) : undefined;
  };

  async function signInWithProvider(provider: ProviderId): Promise<void> {
    if (running()) return;
    if (provider === "steam" && !email().trim()) {
      // One e-mail field at a time: the Steam step takes the passkey form's place.
      batch(() => {
        setLastProvider("steam");
        setPasskeyFormOpen(false);
        setStatus({ kind: "steam_email" });
      });
      return;
    }
    batch(() => {
      setLastKind("provider");
      setStatus({ kind: "busy", provider });
    });
    try {
      await deps.sdk.loginWithOAuth(provider, deps.oauthRedirectUri, DESKTOP, {
        claimCode: orNone(inviteCode()),
        email: provider === "steam" ? orNone(email()) : undefined,
      });
      await deps.completeSignIn();
    } catch (error) {
      console.error(`sign-in with ${provider} failed`, error);
      batch(() => {
        setLastProvider(provider);
        setStatus(mapSignInError(error));
      });
    }
  }

  async function signInWithPasskey(verificationCode?: string): Promise<void> {
    if (running()) return;
    const address = email().trim();
    batch(() => {
      setLastKind("passkey");
      setStatus({ kind: "passkey_busy" });
    });
    try {
      await deps.sdk.loginWithPasskey(address, DESKTOP, { claimCode: orNone(inviteCode()) }, verificationCode);
      await deps.completeSignIn();
    } catch (error) {
      if (!(error instanceof PasskeyCodeRequiredError)) {
        console.error("passkey sign-in failed", error);
        setStatus(mapSignInError(error));
        return;
      }
      try {
        await deps.sdk.requestRecoveryCode(address);
        // A new code is on its way: one typed for an earlier mail is no longer good.
        batch(() => {
          setCode("");
          setStatus({ kind: "passkey_code" });
        });
      } catch (requestError) {
        console.error("recovery code request failed", requestError);
        setStatus(mapSignInError(requestError));
      }
    }
  }

  return {
    status,
    passkeyFormOpen,
    inviteCode,
    email,
    code,
    busyProvider,
    running,
    /** The invite gate stands while newcomers need a code and it has not been passed. */
    gateShown: () => deps.registrationMode() === "invite_only" && !gateUnlocked(),
    setInviteCode: (text: string) => setInviteCodeRaw(text.toUpperCase()),
    setEmail,
    setCode,
    showPasskeyForm() {
      batch(() => {
        if (status().kind === "steam_email") setStatus({ kind: "none" });
        setPasskeyFormOpen(true);
      });
    },
    signInWithProvider,
    /** The gate's form: a code unlocks it and goes with the next sign-in as its claim code. */
    submitGate() {
      if (inviteCode().trim()) setGateUnlocked(true);
    },
    /** "Already in? Sign in": past the gate without a code. */
    skipGate: () => setGateUnlocked(true),
    submitPasskey() {
      if (email().trim()) void signInWithPasskey();
    },
    submitCode() {
      const verification = code().trim();
      if (verification) void signInWithPasskey(verification);
    },
    submitSteamEmail() {
      if (email().trim()) void signInWithProvider("steam");
    },
    /** The refusal's invite form sends the refused sign-in again, now with the code. */
    submitInviteRequired() {
      if (!inviteCode().trim()) return;
      const provider = lastProvider();
      if (lastKind() === "passkey") {
        if (email().trim()) void signInWithPasskey();
      } else if (provider) {
        void signInWithProvider(provider);
      }
    },
  };
}
