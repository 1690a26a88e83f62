import { createRoot } from "solid-js";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { installFakeBridge, removeFakeBridge, type FakeBridge } from "../../platform/testing/fakeBridge";
import { VoramClient } from "../../sdk";
import { useFakeService } from "../../sdk/testing/fakeService";
import { useAuth } from "./AuthProvider";
import { createAuthStore, REFRESH_PERIOD_MS, RESTORE_RETRY_MS, type AuthStore } from "./authStore";

const fake = useFakeService();
const VIEWER = "aaaaaaaa-0000-4000-8000-000000000001";
const NEWCOMER = "aaaaaaaa-0000-4000-8000-000000000007";

type Stored = { refresh_token: string; device_id: string | null } | null;

let bridge: FakeBridge;
let stored: Stored;
let stores: AuthStore[];

beforeEach(() => {
  stored = null;
  stores = [];
  bridge = installFakeBridge({
    answers: {
      session_load: () => stored,
      session_save: (args) => {
        const { refreshToken, deviceId } = args as { refreshToken: string; deviceId: string | null };
        stored = { refresh_token: refreshToken, device_id: deviceId };
        return null;
      },
      session_clear: () => {
        stored = null;
        return null;
      },
    },
  });
  vi.spyOn(console, "warn").mockImplementation(() => {});
  vi.spyOn(console, "error").mockImplementation(() => {});
});

afterEach(() => {
  stores.forEach((store) => store.dispose());
  removeFakeBridge();
  vi.useRealTimers();
  vi.restoreAllMocks();
});

function makeStore(): AuthStore {
  const client = new VoramClient({
    apiBaseUrl: fake.urls.rest,
    graphqlBaseUrl: fake.urls.graphql,
    wsBaseUrl: fake.urls.gateway,
  });
  const store = createRoot(() => createAuthStore(client));
  stores.push(store);
  return store;
}

const refreshes = async () => (await fake.requests()).filter((r) => r.path === "/v1/token/refresh").length;
const storeSession = async (userId = VIEWER) => {
  const session = await fake.devSession(userId);
  stored = { refresh_token: session.refresh_token, device_id: session.device_id };
  return session;
};

describe("availability", () => {
  it.each([
    [{ status: "open", registration_mode: "waitlist" }, "signedOut", "waitlist"],
    [{ status: "open", registration_mode: "open", country: "AT" }, "signedOut", "open"],
    [{ status: "open", registration_mode: "closed" }, "signedOut", "invite_only"],
    [{ status: "open" }, "signedOut", "invite_only"],
    [{ status: "unavailable", country: "XX", registration_mode: "open" }, "unavailable", "open"],
  ])("%j gives the phase %s and the mode %s", async (reply, phase, mode) => {
    await fake.fail({ service: "rest", path: "/v1/availability", status: 200, body: reply });
    const store = makeStore();
    await store.initialize();
    expect(store.phase()).toBe(phase);
    expect(store.registrationMode()).toBe(mode);
    expect(store.country()).toBe("country" in reply ? reply.country : null);
    expect(store.agePolicy()).toEqual({
      min_account_age: 13,
      teen_band_ceiling: 18,
      digital_consent_age: 16,
      requires_assurance: false,
    });
    expect(bridge.callsOf("session_load")).toHaveLength(phase === "unavailable" ? 0 : 1);
  });

  it.each([
    ["a text", "strict"],
    ["a policy with a text for a number", { min_account_age: "thirteen", requires_assurance: true }],
  ])("keeps the default age policy for %s, with one console line", async (_name, agePolicy) => {
    await fake.fail({
      service: "rest",
      path: "/v1/availability",
      status: 200,
      body: { status: "open", country: 7, age_policy: agePolicy },
    });
    const store = makeStore();
    await store.initialize();
    expect(store.agePolicy()).toEqual({
      min_account_age: 13,
      teen_band_ceiling: 18,
      digital_consent_age: 16,
      requires_assurance: false,
    });
    expect(store.country()).toBeNull();
    expect(console.warn).toHaveBeenCalledWith("dropped a malformed age policy", agePolicy);
  });

  it("takes the reply's age policy, and goes on to sign-in when the check fails", async () => {
    await fake.fail({
      service: "rest",
      path: "/v1/availability",
      status: 200,
      body: {
        status: "open",
        age_policy: { min_account_age: 16, teen_band_ceiling: 18, digital_consent_age: 16, requires_assurance: true },
      },
    });
    const store = makeStore();
    await store.initialize();
    expect(store.agePolicy()).toMatchObject({ min_account_age: 16, requires_assurance: true });

    await fake.fail({ service: "rest", path: "/v1/availability", status: 503 });
    const second = makeStore();
    await second.initialize();
    expect([second.phase(), second.registrationMode()]).toEqual(["signedOut", "invite_only"]);
    expect(console.warn).toHaveBeenCalledWith("availability check failed, continuing to auth", expect.anything());
  });
});

describe("restoring the stored session", () => {
  it("signs out without a refresh when nothing is stored", async () => {
    const store = makeStore();
    await store.initialize();
    expect(store.phase()).toBe("signedOut");
    expect(await refreshes()).toBe(0);
  });

  it.each([
    [VIEWER, "ready"],
    [NEWCOMER, "onboarding"],
  ])("restores %s with one refresh, stores the rotated token and reaches %s", async (user, phase) => {
    const session = await storeSession(user);
    const store = makeStore();
    await store.initialize();
    expect(store.phase()).toBe(phase);
    expect(store.identityId()).toBe(user);
    expect(await refreshes()).toBe(1);
    expect(stored).toEqual({ refresh_token: store.sdk.getRefreshToken(), device_id: session.device_id });
    expect(stored!.refresh_token).not.toBe(session.refresh_token);
    expect(bridge.emitted("auth:access-token")).toEqual([{ accessToken: store.sdk.accessToken, identityId: user }]);
  });

  it("clears a session the service refuses", async () => {
    stored = { refresh_token: "spent", device_id: "d" };
    const store = makeStore();
    await store.initialize();
    expect(store.phase()).toBe("signedOut");
    expect(stored).toBeNull();
    expect(console.warn).toHaveBeenCalledWith("persisted session no longer valid", expect.anything());
  });

  it.each([
    ["a 503", { service: "rest", path: "/v1/token/refresh", status: 503 }],
    ["a 408", { service: "rest", path: "/v1/token/refresh", status: 408, body: { error: { code: "timeout" } } }],
    ["a 429", { service: "rest", path: "/v1/token/refresh", status: 429, body: { error: { code: "rate_limited" } } }],
    ["a connection cut", { service: "rest", path: "/v1/token/refresh", drop: "before" }],
    [
      "an answer without tokens",
      { service: "rest", path: "/v1/token/refresh", status: 200, body: { access_token: 5 } },
    ],
    ["an unreachable service", null],
  ] as const)(
    "keeps the stored session after %s, says so and restores it once the service answers",
    async (_case, failure) => {
      vi.useFakeTimers({ toFake: ["setTimeout", "clearTimeout"] });
      const session = await storeSession();
      if (failure) await fake.fail(failure);
      const unreachable = failure
        ? null
        : vi.spyOn(globalThis, "fetch").mockRejectedValue(new TypeError("Load failed"));
      const store = makeStore();
      await store.initialize();
      expect([store.phase(), store.unreachable()]).toEqual(["checking", true]);
      expect(stored).toEqual({ refresh_token: session.refresh_token, device_id: session.device_id });
      expect(bridge.callsOf("session_clear")).toEqual([]);
      unreachable?.mockRestore();
      await vi.advanceTimersByTimeAsync(RESTORE_RETRY_MS[0]);
      await vi.waitFor(() => expect(store.phase()).toBe("ready"));
      expect([store.unreachable(), store.identityId()]).toEqual([false, VIEWER]);
    },
  );

  it("tries again at once when the network comes back, and ends on a refusal", async () => {
    vi.useFakeTimers({ toFake: ["setTimeout", "clearTimeout"] });
    await storeSession();
    await fake.fail({ service: "rest", path: "/v1/token/refresh", status: 503, times: 2 });
    const store = makeStore();
    await store.initialize();
    window.dispatchEvent(new Event("online"));
    await vi.waitFor(async () => expect(await refreshes()).toBe(2));
    expect(store.phase()).toBe("checking");
    await fake.fail({
      service: "rest",
      path: "/v1/token/refresh",
      status: 401,
      body: { error: { code: "invalid_refresh_token" } },
    });
    window.dispatchEvent(new Event("online"));
    await vi.waitFor(() => expect(store.phase()).toBe("signedOut"));
    expect([store.unreachable(), stored]).toEqual([false, null]);
  });

  it("signs out and clears when the token carries no subject", async () => {
    await storeSession();
    await fake.fail({
      service: "rest",
      path: "/v1/token/refresh",
      status: 200,
      body: { access_token: "a.b", refresh_token: "r2" },
    });
    const store = makeStore();
    await store.initialize();
    expect([store.phase(), store.identityId(), stored]).toEqual(["signedOut", null, null]);
    expect(console.error).toHaveBeenCalledWith("access token carries no subject — signing out");
  });

  it("assumes the wizard when the onboarding status cannot be read", async () => {
    await storeSession();
    await fake.fail({
      service: "graphql",
      operationName: "OnboardingStatus",
      status: 500,
      body: { errors: [{ message: "down" }] },
    });
    const store = makeStore();
    await store.initialize();
    expect(store.phase()).toBe("onboarding");
  });
});

describe("the timed refresh", () => {
  it("refreshes every 13 minutes, stores the rotation with the same device id and tells the panels", async () => {
    vi.useFakeTimers({ toFake: ["setInterval", "clearInterval"] });
    const session = await storeSession();
    const store = makeStore();
    await store.initialize();
    const restoredToken = store.sdk.getRefreshToken();
    await vi.advanceTimersByTimeAsync(REFRESH_PERIOD_MS - 1);
    expect(await refreshes()).toBe(1);
    await vi.advanceTimersByTimeAsync(1);
    await vi.waitFor(async () => expect(bridge.emitted("auth:access-token")).toHaveLength(2));
    expect(await refreshes()).toBe(2);
    expect(stored).toEqual({ refresh_token: store.sdk.getRefreshToken(), device_id: session.device_id });
    expect(stored!.refresh_token).not.toBe(restoredToken);
    expect(bridge.emitted("auth:access-token")[1]).toEqual({ accessToken: store.sdk.accessToken, identityId: VIEWER });
  });

  it("signs out when the service refuses, and keeps going when it cannot be reached", async () => {
    vi.useFakeTimers({ toFake: ["setInterval", "clearInterval"] });
    await storeSession();
    const store = makeStore();
    await store.initialize();
    for (const status of [502, 429, 408]) {
      vi.mocked(console.warn).mockClear();
      await fake.fail({ service: "rest", path: "/v1/token/refresh", status, body: { error: { code: "slow_down" } } });
      await vi.advanceTimersByTimeAsync(REFRESH_PERIOD_MS);
      await vi.waitFor(() =>
        expect(console.warn).toHaveBeenCalledWith(
          "silent token refresh failed, retrying at the next period",
          expect.anything(),
        ),
      );
      expect([status, store.phase(), stored === null]).toEqual([status, "ready", false]);
    }

    await fake.fail({
      service: "rest",
      path: "/v1/token/refresh",
      status: 401,
      body: { error: { code: "invalid_refresh_token" } },
    });
    await vi.advanceTimersByTimeAsync(REFRESH_PERIOD_MS);
    await vi.waitFor(() => expect(store.phase()).toBe("signedOut"));
    expect(stored).toBeNull();
    expect(bridge.emitted("auth:signed-out")).toHaveLength(1);
  });

  it("drops a refresh that finishes after sign-out: nothing saved, set or broadcast", async () => {
    vi.useFakeTimers({ toFake: ["setInterval", "clearInterval"] });
    await storeSession();
    const store = makeStore();
    await store.initialize();
    let release!: () => void;
    const held = new Promise<void>((r) => (release = r));
    const realFetch = globalThis.fetch;
    vi.spyOn(globalThis, "fetch").mockImplementation(async (input, init) => {
      const answer = await realFetch(input, init);
      if (String(input).endsWith("/v1/token/refresh")) await held;
      return answer;
    });
    await vi.advanceTimersByTimeAsync(REFRESH_PERIOD_MS);
    await vi.waitFor(async () => expect(await refreshes()).toBe(2));
    const signingOut = store.signOut();
    release();
    await signingOut;
    await new Promise((r) => setTimeout(r, 20));
    expect(stored).toBeNull();
    expect(store.sdk.accessToken).toBeNull();
    const emits = bridge.calls
      .filter(([cmd]) => cmd === "plugin:event|emit")
      .map(([, a]) => (a as { event: string }).event);
    expect(emits.slice(emits.indexOf("auth:signed-out"))).toEqual(["auth:signed-out"]);
    expect(bridge.callsOf("session_save").at(-1)).not.toMatchObject({ refreshToken: store.sdk.getRefreshToken() });
  });
});

describe("signing in and out", () => {
  it("signs out everywhere, and after a new sign-in stores each rotation again", async () => {
    vi.useFakeTimers({ toFake: ["setInterval", "clearInterval"] });
    const session = await storeSession();
    const store = makeStore();
    await store.initialize();
    await store.signOut();
    expect([store.phase(), store.identityId(), stored, store.sdk.accessToken]).toEqual(["signedOut", null, null, null]);
    expect(bridge.emitted("auth:signed-out")).toEqual([null]);
    const removed = (await fake.requests()).filter(
      (r) => r.method === "DELETE" && r.path === `/v1/devices/${session.device_id}`,
    );
    expect(removed).toHaveLength(1);

    const fresh = await fake.devSession(NEWCOMER);
    store.sdk.setTokens(fresh.access_token, fresh.refresh_token, fresh.device_id);
    await store.completeSignIn();
    expect([store.phase(), store.identityId()]).toEqual(["onboarding", NEWCOMER]);
    expect(stored).toEqual({ refresh_token: fresh.refresh_token, device_id: fresh.device_id });
    await vi.advanceTimersByTimeAsync(REFRESH_PERIOD_MS);
    await vi.waitFor(() => expect(stored?.refresh_token).not.toBe(fresh.refresh_token));
    expect(stored).toEqual({ refresh_token: store.sdk.getRefreshToken(), device_id: fresh.device_id });
    store.completeOnboardingPhase();
    expect(store.phase()).toBe("ready");
  });

  it("fails completeSignIn when the session cannot be saved", async () => {
    const fresh = await fake.devSession();
    bridge.answer("session_save", () => {
      throw "keyring write failed: locked";
    });
    const store = makeStore();
    store.sdk.setTokens(fresh.access_token, fresh.refresh_token, fresh.device_id);
    await expect(store.completeSignIn()).rejects.toBe("keyring write failed: locked");
    expect(store.phase()).toBe("checking");
  });

  it("fails completeSignIn when the new token names no user, signed out and cleared", async () => {
    const store = makeStore();
    store.sdk.setTokens("a.b", "r1", "d1");
    await expect(store.completeSignIn()).rejects.toThrow();
    expect([store.phase(), store.identityId(), stored, store.sdk.accessToken]).toEqual(["signedOut", null, null, null]);
  });

  it("answers a panel's request with the token", async () => {
    await storeSession();
    const store = makeStore();
    await store.initialize();
    bridge.dispatch("auth:request", null);
    await vi.waitFor(() => expect(bridge.emitted("auth:access-token")).toHaveLength(2));
  });
});

describe("panel windows", () => {
  it("asks for the token, adopts every broadcast and goes away at sign-out", async () => {
    removeFakeBridge();
    bridge = installFakeBridge({ label: "panel-home__i-1" });
    const store = makeStore();
    await store.mirrorSession();
    expect(bridge.emitted("auth:request")).toEqual([null]);
    expect(store.phase()).toBe("checking");
    bridge.dispatch("auth:access-token", { accessToken: "t-1", identityId: VIEWER });
    expect([store.phase(), store.identityId(), store.sdk.accessToken, store.sdk.getRefreshToken()]).toEqual([
      "ready",
      VIEWER,
      "t-1",
      "",
    ]);
    bridge.dispatch("auth:access-token", { accessToken: "t-2", identityId: VIEWER });
    expect(store.sdk.getToken()).toBe("t-2");
    expect(bridge.callsOf("session_save")).toEqual([]);
    bridge.dispatch("auth:signed-out", null);
    await vi.waitFor(() => expect(bridge.callsOf("plugin:window|destroy")).toHaveLength(1));
    store.dispose();
    expect(bridge.listeners.size).toBe(0);
  });
});

it("refuses useAuth outside its provider", () => {
  expect(() => createRoot(() => useAuth())).toThrow("useAuth must be used inside <AuthProvider>");
});
