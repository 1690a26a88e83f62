import { createHash } from "node:crypto";
import { afterEach, describe, expect, it, vi } from "vitest";
import { PasskeyCodeRequiredError, VoramClient, makeHandoffVerifier, type DeviceFingerprintProvider } from "./client";
import { VoramApiError, VoramSDKError } from "./errors";
import { useFakeService, type FakeServiceHandle } from "./testing/fakeService";
import { UploadClient } from "./upload";
import { VoiceClient } from "./voice";

const fake = useFakeService();
const NEWCOMER = "aaaaaaaa-0000-4000-8000-000000000007";

function clientFor(service: FakeServiceHandle, fingerprint: string | null | "fails" = "fp-1") {
  const client = new VoramClient({
    apiBaseUrl: service.urls.rest,
    graphqlBaseUrl: service.urls.graphql,
    wsBaseUrl: service.urls.gateway,
  });
  const provider: DeviceFingerprintProvider = {
    fingerprint: () => (fingerprint === "fails" ? Promise.resolve(null) : Promise.resolve(fingerprint)),
  };
  client.setDeviceFingerprintProvider(provider);
  return client;
}

/** Plays the browser: follows the authorisation page to the callback address it redirects to. */
async function browser(authUrl: string, query = ""): Promise<string> {
  const response = await fetch(authUrl + query, { redirect: "manual" });
  return response.headers.get("location")!;
}

const lastRequest = async (path: string) => (await fake.requests()).filter((r) => r.path === path).at(-1)!;

afterEach(() => vi.restoreAllMocks());

describe("handoff verifier", () => {
  it("is 64 lower-case hex digits whose hex SHA-256 is the challenge", async () => {
    const seen = new Set<string>();
    for (let i = 0; i < 20; i++) {
      const { verifier, challenge } = await makeHandoffVerifier();
      expect(verifier).toMatch(/^[0-9a-f]{64}$/);
      expect(challenge).toBe(createHash("sha256").update(verifier, "utf8").digest("hex"));
      seen.add(verifier);
    }
    expect(seen.size).toBe(20);
  });
});

describe("browser sign-in", () => {
  it("exchanges the hand-off of the callback for tokens, with only the given start members", async () => {
    const client = clientFor(fake);
    const handlerSaw: string[] = [];
    client.setOAuthCallbackHandler(async (url) => {
      handlerSaw.push(url);
      return browser(url);
    });
    const changes: string[] = [];
    client.onTokenRefresh((token) => changes.push(token));

    const tokens = await client.loginWithOAuth("discord", "voram://oauth/callback", { deviceType: "desktop" });

    const start = await lastRequest("/v1/oauth/discord/start");
    expect(Object.keys(start.body as object).sort()).toEqual(["client_redirect", "handoff_challenge"]);
    expect(handlerSaw).toEqual([expect.stringMatching(/\/oauth\/authorize\?request=/)]);
    const handoff = await lastRequest("/v1/oauth/handoff");
    expect(handoff.headers["x-device-fingerprint"]).toBe("fp-1");
    expect(handoff.body).toMatchObject({ device_type: "desktop" });
    expect(client.accessToken).toBe(tokens.access_token);
    expect(client.getRefreshToken()).toBe(tokens.refresh_token);
    expect(client.getDeviceId()).toBe(tokens.device_id);
    expect(changes).toEqual([]);
  });

  it.each([
    [
      "an error",
      "?deny=1",
      (e: unknown) => e instanceof VoramApiError && e.status === 400 && e.code === "access_denied",
    ],
    [
      "no hand-off",
      null,
      (e: unknown) => e instanceof VoramSDKError && e.message === "OAuth callback missing handoff code",
    ],
  ])("fails on a callback with %s and keeps the tokens it had", async (_case, query, check) => {
    const client = clientFor(fake);
    client.setTokens("earlier", "earlier-refresh", "device-0");
    client.setOAuthCallbackHandler(async (url) =>
      query === null ? "voram://oauth/callback?x=1" : browser(url, "&deny=1"),
    );
    const failure = await client.loginWithOAuth("google", "voram://oauth/callback").catch((e: unknown) => e);
    expect(check(failure)).toBe(true);
    expect([client.accessToken, client.getRefreshToken(), client.getDeviceId()]).toEqual([
      "earlier",
      "earlier-refresh",
      "device-0",
    ]);
  });

  it("sends the claim code and e-mail when given, and no fingerprint header when there is none", async () => {
    const client = clientFor(fake, "fails");
    client.setOAuthCallbackHandler((url) => browser(url));
    await client.loginWithOAuth(
      "steam",
      "voram://oauth/callback",
      {},
      { claimCode: "VORAM-1", email: "new@example.test" },
    );
    expect((await lastRequest("/v1/oauth/steam/start")).body).toMatchObject({
      claim_code: "VORAM-1",
      email: "new@example.test",
    });
    expect((await lastRequest("/v1/oauth/handoff")).headers["x-device-fingerprint"]).toBeUndefined();
  });
});

describe("passkey sign-in", () => {
  it("stops at the code-required answer without a ceremony", async () => {
    await fake.fail({ service: "rest", path: "/v1/passkeys/start", status: 200, body: { action: "code_required" } });
    const client = clientFor(fake);
    const ceremony = vi.fn();
    client.setPasskeyCeremonyProvider(ceremony);
    await expect(client.loginWithPasskey("ada@example.test")).rejects.toThrow(PasskeyCodeRequiredError);
    expect(ceremony).not.toHaveBeenCalled();
  });

  it("sends the ceremony's record in the finish body in order and holds the tokens", async () => {
    const options = { publicKey: { challenge: "abc", rpId: "voram.test" } };
    await fake.fail({
      service: "rest",
      path: "/v1/passkeys/start",
      status: 200,
      body: { action: "authenticate", options, session_id: "s-1" },
    });
    await fake.fail({
      service: "rest",
      path: "/v1/passkeys/finish",
      status: 200,
      body: { access_token: "a", refresh_token: "r", device_id: "d" },
    });
    const client = clientFor(fake);
    const ceremony = vi.fn(async () => ({ id: "cred", response: { signature: "sig" } }));
    client.setPasskeyCeremonyProvider(ceremony);
    await client.loginWithPasskey("ada@example.test", { deviceType: "desktop" }, { claimCode: "VORAM-2" }, "123456");
    expect(ceremony).toHaveBeenCalledWith("authenticate", options);
    expect((await lastRequest("/v1/passkeys/start")).body).toEqual({ email: "ada@example.test", code: "123456" });
    const finish = await lastRequest("/v1/passkeys/finish");
    expect(Object.keys(finish.body as object)).toEqual([
      "session_id",
      "email",
      "id",
      "response",
      "device_type",
      "claim_code",
    ]);
    expect(finish.headers["x-device-fingerprint"]).toBe("fp-1");
    expect([client.accessToken, client.getRefreshToken(), client.getDeviceId()]).toEqual(["a", "r", "d"]);
  });
});

describe("tokens", () => {
  it("rotates both tokens on refresh, keeps the device id and tells the handlers", async () => {
    const session = await fake.devSession(NEWCOMER);
    const client = clientFor(fake);
    client.setTokens("", session.refresh_token, session.device_id);
    const seen: string[] = [];
    client.onTokenRefresh((token) => seen.push(token));
    await client.refreshAccessToken();
    expect(client.getRefreshToken()).not.toBe(session.refresh_token);
    expect(client.getDeviceId()).toBe(session.device_id);
    expect(seen).toEqual([client.accessToken]);
    // The old refresh token is spent; the new one works.
    await client.refreshAccessToken();
    expect(seen).toHaveLength(2);
  });

  it("never runs two refreshes at once", async () => {
    const session = await fake.devSession();
    const client = clientFor(fake);
    client.setTokens("", session.refresh_token, session.device_id);
    await Promise.all([client.refreshAccessToken(), client.refreshAccessToken()]);
    expect((await fake.requests()).filter((r) => r.path === "/v1/token/refresh")).toHaveLength(1);
    await client.refreshAccessToken();
    expect(client.accessToken).toBeTruthy();
  });

  it("drops a refresh answered after the session ended", async () => {
    const session = await fake.devSession();
    const client = clientFor(fake);
    client.setTokens("", session.refresh_token, session.device_id);
    const handler = vi.fn();
    client.onTokenRefresh(handler);
    handler.mockClear();
    const refresh = client.refreshAccessToken();
    client.logout();
    await expect(refresh).rejects.toThrow(VoramSDKError);
    expect([client.accessToken, client.getRefreshToken()]).toEqual([null, null]);
    expect(handler).not.toHaveBeenCalled();
  });

  it("keeps the device id when setTokens gives none, and refuses without tokens before sending", async () => {
    const client = clientFor(fake);
    client.setTokens("a", "r", "device-1");
    client.setTokens("b");
    expect([client.accessToken, client.getRefreshToken(), client.getDeviceId()]).toEqual(["b", null, "device-1"]);
    await expect(client.refreshAccessToken()).rejects.toThrow("No refresh token. Login first.");
    client.setTokens("");
    expect(() => client.getToken()).toThrow("No access token. Call setTokens() or login first.");
    await expect(client.redeemClaimCode("VORAM-1")).rejects.toThrow(
      "No access token. Call setTokens() or login first.",
    );
    expect(await fake.requests()).toEqual([]);
  });

  it("removes the push token of the held device at logout and forgets everything", async () => {
    const session = await fake.devSession();
    const client = clientFor(fake);
    client.setTokens(session.access_token, session.refresh_token, session.device_id);
    client.onTokenRefresh(() => {});
    client.logout();
    expect([
      client.accessToken,
      client.getRefreshToken(),
      client.getDeviceId(),
      client.tokenRefreshHandlers.size,
    ]).toEqual([null, null, null, 0]);
    await vi.waitFor(async () =>
      expect((await fake.requests()).map((r) => `${r.method} ${r.path}`)).toContain(
        `DELETE /v1/devices/${session.device_id}/push-token`,
      ),
    );
  });

  it("makes the voice and upload clients once, on first use, and logout disconnects the voice client", async () => {
    const session = await fake.devSession();
    const client = clientFor(fake);
    client.setTokens(session.access_token, session.refresh_token, session.device_id);
    const [voice, uploads] = await Promise.all([client.voice(), client.uploads()]);
    expect([voice, uploads]).toEqual([expect.any(VoiceClient), expect.any(UploadClient)]);
    expect(await client.voice()).toBe(voice);
    expect(await client.uploads()).toBe(uploads);
    expect(voice.url).toMatch(/\/koe$/);
    const disconnect = vi.spyOn(voice, "disconnect");
    client.logout();
    await vi.waitFor(() => expect(disconnect).toHaveBeenCalledOnce());
  });
});
