// The sign-in life cycle of one window. The main window checks availability, restores the stored
// session, decides the phase, refreshes the access token every 13 minutes and answers the panel
// windows; a panel window mirrors the main window's token and closes when it signs out.
import { createSignal, type Accessor } from "solid-js";
import { commands, getCurrentWindow, type UnlistenFn } from "../../platform";
import { onboardingStatus, VoramApiError, type AvailabilityReply, type VoramClient } from "../../sdk";
import { isCount, isFlag, isText, optional, shape, validOrDropped } from "../../sdk/validate";
import { createClient } from "./createClient";
import { jwtSubject } from "./jwtSubject";
import { isPasskeyPlatform } from "./platformKind";

export type AuthPhase = "checking" | "unavailable" | "signedOut" | "onboarding" | "ready";
export type RegistrationMode = "open" | "waitlist" | "invite_only";

export interface AgePolicy {
  min_account_age: number;
  teen_band_ceiling: number;
  digital_consent_age: number;
  requires_assurance: boolean;
}

export const DEFAULT_AGE_POLICY: Readonly<AgePolicy> = {
  min_account_age: 13,
  teen_band_ceiling: 18,
  digital_consent_age: 16,
  requires_assurance: false,
};

export const REFRESH_PERIOD_MS = 780_000;
/** The pauses between attempts to restore the stored session while the service cannot be reached. */
export const RESTORE_RETRY_MS = [2_000, 4_000, 8_000, 16_000, 30_000] as const;
export const OAUTH_REDIRECT_URI = "voram://oauth/callback";

export interface AuthStore {
  readonly phase: Accessor<AuthPhase>;
  readonly country: Accessor<string | null>;
  readonly registrationMode: Accessor<RegistrationMode>;
  readonly agePolicy: Accessor<AgePolicy>;
  readonly identityId: Accessor<string | null>;
  /** The stored session could not be restored because the service cannot be reached; it is being retried. */
  readonly unreachable: Accessor<boolean>;
  readonly sdk: VoramClient;
  readonly oauthRedirectUri: string;
  readonly passkeyAvailable: boolean;
  /** Main window, once: availability, the stored session, the phase. */
  initialize(): Promise<void>;
  /** Panel windows, once: adopt the main window's token, close at its sign-out. */
  mirrorSession(): Promise<void>;
  /** After a successful sign-in flow: save the session, start refreshing, decide the phase. */
  completeSignIn(): Promise<void>;
  completeOnboardingPhase(): void;
  signOut(): Promise<void>;
  /** The window's page ends: stop the timer and every listener. */
  dispose(): void;
}

const isAgePolicy = shape<Partial<AgePolicy>>({
  min_account_age: optional(isCount),
  teen_band_ceiling: optional(isCount),
  digital_consent_age: optional(isCount),
  requires_assurance: optional(isFlag),
});

export function normaliseRegistrationMode(value: unknown): RegistrationMode {
  return value === "open" || value === "waitlist" ? value : "invite_only";
}

/**
 * The service refused the session, as opposed to not being reachable, not answering in time or
 * asking the client to slow down (408, 429): only a refusal ends a session.
 */
export function refusedByService(error: unknown): boolean {
  return (
    error instanceof VoramApiError &&
    error.status >= 400 &&
    error.status < 500 &&
    error.status !== 408 &&
    error.status !== 429
  );
}

export function createAuthStore(sdk: VoramClient = createClient()): AuthStore {
  const [phase, setPhase] = createSignal<AuthPhase>("checking");
  const [country, setCountry] = createSignal<string | null>(null);
  const [registrationMode, setRegistrationMode] = createSignal<RegistrationMode>("invite_only");
  const [agePolicy, setAgePolicy] = createSignal<AgePolicy>({ ...DEFAULT_AGE_POLICY });
  const [identityId, setIdentityId] = createSignal<string | null>(null);
  const [unreachable, setUnreachable] = createSignal(false);

  let refreshTimer: ReturnType<typeof setInterval> | undefined;
  let restoreTimer: ReturnType<typeof setTimeout> | undefined;
  const unlisteners: UnlistenFn[] = [];
  let disposed = false;
  // Moves on at every sign-out: work begun for an earlier session sees it and stops.
  let sessionGeneration = 0;

  const keep = (unlisten: UnlistenFn) => {
    if (disposed) unlisten();
    else unlisteners.push(unlisten);
  };

  const rotationHandler = () => {
    const refreshToken = sdk.getRefreshToken();
    if (!refreshToken) return;
    commands.sessionSave(refreshToken, sdk.getDeviceId()).catch((error: unknown) => {
      console.error("failed to persist rotated session", error);
    });
  };
  const registerRotationHandler = () => {
    if (!sdk.tokenRefreshHandlers.has(rotationHandler)) sdk.onTokenRefresh(rotationHandler);
  };
  registerRotationHandler();

  const broadcastToken = () => {
    const accessToken = sdk.accessToken;
    if (!accessToken) return;
    commands.emitEvent("auth:access-token", { accessToken, identityId: identityId() }).catch((error: unknown) => {
      console.warn("token broadcast failed", error);
    });
  };

  const stopRefreshTimer = () => {
    if (refreshTimer !== undefined) clearInterval(refreshTimer);
    refreshTimer = undefined;
  };

  const startRefreshTimer = () => {
    stopRefreshTimer();
    refreshTimer = setInterval(() => void timedRefresh(), REFRESH_PERIOD_MS);
  };

  const timedRefresh = async () => {
    const generation = sessionGeneration;
    try {
      await sdk.refreshAccessToken();
      if (generation === sessionGeneration) broadcastToken();
    } catch (error) {
      if (generation !== sessionGeneration) return;
      if (refusedByService(error)) {
        console.error("silent token refresh failed, signing out", error);
        await signOut();
      } else {
        // Not reachable is not refused: the session stays and the next period tries again.
        console.warn("silent token refresh failed, retrying at the next period", error);
      }
    }
  };

  /** Resolves false when the token named no user and the window was signed out instead. */
  const resolvePhase = async (): Promise<boolean> => {
    const subject = jwtSubject(sdk.accessToken ?? "");
    setIdentityId(subject);
    if (subject === null) {
      console.error("access token carries no subject — signing out");
      await signOut();
      return false;
    }
    broadcastToken();
    const generation = sessionGeneration;
    let next: AuthPhase;
    try {
      next = (await onboardingStatus(sdk.graphql, subject)).onboardingCompleted ? "ready" : "onboarding";
    } catch (error) {
      console.warn("onboarding status unavailable, assuming wizard", error);
      next = "onboarding";
    }
    if (generation === sessionGeneration) setPhase(next);
    return true;
  };

  const applyAvailability = (reply: AvailabilityReply) => {
    setCountry(isText(reply.country) ? reply.country : null);
    setRegistrationMode(normaliseRegistrationMode(reply.registration_mode));
    if (reply.age_policy === undefined || reply.age_policy === null) return;
    const policy = validOrDropped(reply.age_policy, isAgePolicy, "age policy");
    if (policy)
      setAgePolicy({
        ...DEFAULT_AGE_POLICY,
        ...Object.fromEntries(Object.entries(policy).filter(([, value]) => value != null)),
      });
  };

  const restoreSession = async () => {
    let stored: commands.PersistedSession | null = null;
    try {
      stored = await commands.sessionLoad();
    } catch {
      stored = null;
    }
    performance.mark("voram:session-load");
    if (!stored) {
      setPhase("signedOut");
      return;
    }
    sdk.setTokens("", stored.refresh_token, stored.device_id ?? undefined);
    await tryRestore(0);
  };

  const stopRestoreRetry = () => {
    if (restoreTimer !== undefined) clearTimeout(restoreTimer);
    restoreTimer = undefined;
    globalThis.removeEventListener?.("online", restoreNow);
  };

  const restoreNow = () => {
    stopRestoreRetry();
    void tryRestore(0);
  };

  /**
   * One attempt to turn the stored refresh token into a session. While the service cannot be
   * reached the window says so and tries again, with growing pauses and at once when the network
   * returns; the stored session is kept throughout.
   */
  const tryRestore = async (attempt: number) => {
    const generation = sessionGeneration;
    try {
      await sdk.refreshAccessToken();
    } catch (error) {
      if (disposed || generation !== sessionGeneration) return;
      if (refusedByService(error)) {
        setUnreachable(false);
        sdk.logout();
        console.warn("persisted session no longer valid", error);
        await commands.sessionClear().catch(() => {});
        setPhase("signedOut");
        return;
      }
      console.warn("persisted session could not be refreshed, trying again", error);
      setUnreachable(true);
      const pause = RESTORE_RETRY_MS[Math.min(attempt, RESTORE_RETRY_MS.length - 1)];
      restoreTimer = setTimeout(() => void tryRestore(attempt + 1), pause);
      globalThis.addEventListener?.("online", restoreNow);
      return;
    }
    performance.mark("voram:session-refresh");
    stopRestoreRetry();
    setUnreachable(false);
    startRefreshTimer();
    await resolvePhase();
    performance.mark("voram:phase");
  };

  const initialize = async () => {
    // The availability request goes out while the listener is being registered: nothing in the
    // check depends on it, and each answer is still taken in turn.
    const listening = commands.listenTo("auth:request", () => broadcastToken());
    const availability = sdk.getAvailability();
    availability.catch(() => {});
    try {
      keep(await listening);
    } catch (error) {
      console.warn("token broadcast failed", error);
    }
    try {
      const reply = await availability.finally(() => performance.mark("voram:availability"));
      applyAvailability(reply);
      if (reply.status !== "open") {
        setPhase("unavailable");
        return;
      }
    } catch (error) {
      console.warn("availability check failed, continuing to auth", error);
    }
    await restoreSession();
  };

  const completeSignIn = async () => {
    registerRotationHandler();
    const refreshToken = sdk.getRefreshToken();
    if (refreshToken) await commands.sessionSave(refreshToken, sdk.getDeviceId());
    startRefreshTimer();
    // The sign-in screen stays up after such a sign-out, so it must hear that the sign-in failed.
    if (!(await resolvePhase())) throw new Error("the new access token carries no subject");
  };

  const signOut = async () => {
    stopRefreshTimer();
    stopRestoreRetry();
    sessionGeneration += 1;
    sdk.dropPendingRefresh();
    await commands.emitEvent("auth:signed-out").catch(() => {});
    const deviceId = sdk.getDeviceId();
    if (deviceId) {
      try {
        await sdk.removeDevice(deviceId);
      } catch (error) {
        console.warn("device removal during sign-out failed", error);
      }
    }
    sdk.logout();
    await commands.sessionClear().catch(() => {});
    setIdentityId(null);
    setPhase("signedOut");
  };

  const mirrorSession = async () => {
    keep(
      await commands.listenTo("auth:access-token", ({ accessToken, identityId: id }) => {
        sdk.setTokens(accessToken, "");
        setIdentityId(id);
        setPhase("ready");
      }),
    );
    // Destroyed rather than asked to close: a panel window refuses close requests (it hands
    // them to the main window), and after a sign-out it must go.
    keep(await commands.listenTo("auth:signed-out", () => void getCurrentWindow().destroy()));
    await commands.emitEvent("auth:request");
  };

  return {
    phase,
    country,
    registrationMode,
    agePolicy,
    identityId,
    unreachable,
    sdk,
    oauthRedirectUri: OAUTH_REDIRECT_URI,
    passkeyAvailable: isPasskeyPlatform(),
    initialize,
    mirrorSession,
    completeSignIn,
    completeOnboardingPhase: () => setPhase("ready"),
    signOut,
    dispose() {
      disposed = true;
      stopRefreshTimer();
      stopRestoreRetry();
      unlisteners.splice(0).forEach((unlisten) => unlisten());
    },
  };
}
