import { beforeEach, describe, expect, it } from "vitest";
import { VoramApiError, VoramSDKError } from "./errors";
import { apiRequest, setApiBaseUrl } from "./rest";
import {
  createDevSession,
  getAvailability,
  registerInterest,
  removeDevice,
  removePushToken,
  startOAuth,
  generateInvite,
} from "./restCalls";
import { useFakeService } from "./testing/fakeService";

const fake = useFakeService();

beforeEach(() => setApiBaseUrl(fake.urls.rest));

describe("apiRequest outcomes", () => {
  const failed = (status: number, code: string, message: string) => ({ error: { status, code, message } });
  it.each([
    ["204 with no body", { status: 204 }, { data: {}, status: 204 }],
    ["200 with an empty body", { status: 200, text: "" }, { data: {}, status: 200 }],
    ["200 with JSON", { status: 200, body: { ok: true } }, { data: { ok: true }, status: 200 }],
    [
      "500 with an empty error object",
      { status: 500, body: { error: {} } },
      failed(500, "unknown_error", "Request failed with status 500"),
    ],
    [
      "403 with code and message",
      { status: 403, body: { error: { code: "signup_waitlisted", message: "You're on the list" } } },
      failed(403, "signup_waitlisted", "You're on the list"),
    ],
    ["404 with no body", { status: 404 }, failed(404, "unknown_error", "Request failed with status 404")],
    ["304, never a success", { status: 304 }, failed(304, "unknown_error", "Request failed with status 304")],
  ])("%s", async (_name, reply, expected) => {
    await fake.fail({ service: "rest", path: "/v1/probe", ...reply });
    const outcome = await apiRequest("/v1/probe").then(
      ({ data, status }) => ({ data, status }),
      (error: unknown) => {
        expect(error).toBeInstanceOf(VoramApiError);
        const { status, code, message, name } = error as VoramApiError;
        expect(name).toBe("VoramApiError");
        return { error: { status, code, message } };
      },
    );
    expect(outcome).toEqual(expected);
  });

  it("fails with the JSON parser's error on an HTML 502, not with VoramApiError", async () => {
    await fake.fail({ service: "rest", path: "/v1/probe", status: 502, text: "<html><body>Bad gateway</body></html>" });
    const error = await apiRequest("/v1/probe").catch((e: unknown) => e);
    expect(error).toBeInstanceOf(SyntaxError);
  });

  it("passes a network failure through unchanged", async () => {
    setApiBaseUrl("http://127.0.0.1:9");
    await expect(getAvailability()).rejects.toBeInstanceOf(TypeError);
  });

  it("returns the reply's headers and adds no header of its own", async () => {
    const reply = await getAvailability();
    expect(reply.headers.get("content-type")).toBe("application/json");
    const [request] = await fake.requests();
    expect(request?.headers.authorization).toBeUndefined();
    expect(request?.headers["content-type"]).toBeUndefined();
  });
});

describe("REST calls", () => {
  it("drops every trailing slash of the base", async () => {
    setApiBaseUrl(fake.urls.rest + "//");
    const { data } = await getAvailability();
    expect(data.registration_mode).toBe("open");
    expect((await fake.requests()).map((r) => r.path)).toEqual(["/v1/availability"]);
  });

  it("sends JSON with our Content-Type unless the caller gives its own, whatever its case", async () => {
    await fake.fail({ service: "rest", path: "/v1/availability/interest", status: 204, times: 2 });
    await registerInterest({ country: "DE", email: "a@example.test" });
    await registerInterest({ email: "a@example.test" }, { headers: { "content-type": "text/plain" } });
    const [ours, callers] = await fake.requests();
    expect(ours?.headers["content-type"]).toBe("application/json");
    expect(callers?.headers["content-type"]).toBe("text/plain");
  });

  it("leaves absent members out and sends null as null", async () => {
    await startOAuth("discord", { client_redirect: "voram://oauth/callback", handoff_challenge: "f".repeat(64) });
    await fake.fail({ service: "rest", path: "/v1/availability/interest", status: 204 });
    await registerInterest({ country: null, email: "a@example.test" });
    const [start, interest] = await fake.requests();
    expect(start?.body).toEqual({ client_redirect: "voram://oauth/callback", handoff_challenge: "f".repeat(64) });
    expect(interest?.body).toEqual({ country: null, email: "a@example.test" });
  });

  it("sends a bodiless call with the caller's options only", async () => {
    const { access_token } = await fake.devSession();
    const { data } = await generateInvite({ headers: { Authorization: `Bearer ${access_token}` } });
    expect(data.code).toMatch(/^VORAM-/);
    const [request] = await fake.requests();
    expect(request?.headers["content-type"]).toBeUndefined();
  });

  it("percent-encodes path parameters so they stay in their segment", async () => {
    await expect(removeDevice("a/../../availability?x")).rejects.toMatchObject({
      status: 404,
      code: "device_not_found",
    });
    expect((await fake.requests()).map((r) => r.path)).toEqual(["/v1/devices/a%2F..%2F..%2Favailability%3Fx"]);
  });

  it.each(["", ".", ".."])("refuses the path parameter %j before sending anything", async (id) => {
    expect(() => removePushToken(id)).toThrow(VoramSDKError);
    expect(await fake.requests()).toEqual([]);
  });
});

describe("development sign-in", () => {
  it("opens a session for the seeded viewer", async () => {
    const { data } = await createDevSession(fake.urls.rest);
    expect(Object.keys(data).sort()).toEqual(["access_token", "device_id", "refresh_token"]);
    const [request] = await fake.requests();
    expect(request?.headers["content-type"]).toBe("application/json");
  });

  it("keeps the base as given and fails with the client's own error", async () => {
    const error = await createDevSession(fake.urls.rest + "/").catch((e: unknown) => e);
    expect(error).toBeInstanceOf(VoramSDKError);
    expect((error as Error).message).toBe("dev session failed (404) — is gate running with APP_ENV=development?");
    expect((await fake.requests()).map((r) => r.path)).toEqual(["//v1/dev/session"]);
  });
});
