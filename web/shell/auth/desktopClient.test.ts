import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { installFakeBridge, removeFakeBridge, type FakeBridge } from "../../platform/testing/fakeBridge";
import { commandFingerprintProvider, DEEP_LINK_WAIT_MS, waitForDeepLinkCallback } from "./createClient";
import { jwtSubject } from "./jwtSubject";
import { passkeyCeremony } from "./passkeyCeremony";
import { detectPlatform } from "./platformKind";

let bridge: FakeBridge;
beforeEach(() => {
  bridge = installFakeBridge();
});
afterEach(() => {
  removeFakeBridge();
  vi.useRealTimers();
  vi.unstubAllGlobals();
});

const flush = () => new Promise((r) => setTimeout(r, 0));

describe("waiting for the sign-in callback", () => {
  it("opens the browser, ignores unrelated links and answers the first callback", async () => {
    const wait = waitForDeepLinkCallback("https://auth.example/authorize?request=1");
    await flush();
    expect(bridge.callsOf("plugin:opener|open_url")).toEqual([{ url: "https://auth.example/authorize?request=1" }]);
    bridge.dispatch("deep-link", ["voram://invite/ABC"]);
    bridge.dispatch("deep-link", [
      "voram://invite/DEF",
      "voram://oauth/callback?handoff=h-1",
      "voram://oauth/callback?handoff=h-2",
    ]);
    await expect(wait).resolves.toBe("voram://oauth/callback?handoff=h-1");
    expect(bridge.listeners.size).toBe(0);
  });

  it("gives up after 300,000 ms and listens no more", async () => {
    vi.useFakeTimers();
    const wait = waitForDeepLinkCallback("https://auth.example/a");
    const failure = expect(wait).rejects.toThrow("Sign-in timed out — no callback received");
    await vi.advanceTimersByTimeAsync(DEEP_LINK_WAIT_MS - 1);
    expect(bridge.listeners.size).toBe(1);
    await vi.advanceTimersByTimeAsync(1);
    await failure;
    expect(bridge.listeners.size).toBe(0);
  });

  it("fails with the opener's error", async () => {
    bridge.answer("plugin:opener|open_url", () => {
      throw "no handler for https";
    });
    await expect(waitForDeepLinkCallback("https://auth.example/a")).rejects.toBe("no handler for https");
    expect(bridge.listeners.size).toBe(0);
  });
});

describe("device fingerprint", () => {
  it("asks the program every time and gives null when it refuses", async () => {
    bridge.answer("get_device_fingerprint", () => "f".repeat(64));
    expect(await commandFingerprintProvider.fingerprint()).toBe("f".repeat(64));
    bridge.answer("get_device_fingerprint", () => {
      throw "keyring read failed: locked";
    });
    expect(await commandFingerprintProvider.fingerprint()).toBeNull();
    expect(bridge.callsOf("get_device_fingerprint")).toHaveLength(2);
  });
});

describe("passkey ceremony", () => {
  const register = {
    publicKey: { rp: { id: "voram.gg", name: "Voram" }, user: { id: "AQID", name: "ada" }, challenge: "BAUG" },
  };
  const login = { publicKey: { rpId: "voram.gg", challenge: "BAUG" } };

  it.each([
    ["register", register, "passkey_register"],
    ["authenticate", login, "passkey_authenticate"],
  ] as const)(
    "%s goes to %s with the whole options and the https origin of the RP id",
    async (action, options, command) => {
      bridge.answer(command, () => ({ id: "cred" }));
      expect(await passkeyCeremony(action, options)).toEqual({ id: "cred" });
      expect(bridge.callsOf(command)).toEqual([{ challenge: options, origin: "https://voram.gg" }]);
    },
  );

  it("refuses options without an RP id and passes the command's refusal on unchanged", async () => {
    await expect(passkeyCeremony("register", { publicKey: { rpId: "voram.gg" } })).rejects.toThrow(
      "passkey challenge missing rp id",
    );
    await expect(passkeyCeremony("authenticate", { publicKey: {} })).rejects.toThrow("passkey challenge missing rp id");
    bridge.answer("passkey_authenticate", () => {
      throw "passkey auth failed: the user cancelled";
    });
    await expect(passkeyCeremony("authenticate", login)).rejects.toThrow(/^passkey auth failed: the user cancelled$/);
  });

  it("maps to the macOS plug-in with byte lists and answers base64url records", async () => {
    vi.stubGlobal("navigator", { userAgent: "Mozilla/5.0 (Macintosh; Intel Mac OS X 14_0)" });
    bridge.answer("plugin:macos-passkey|register_passkey", () => ({
      id: "a+b/c==",
      raw_id: "a+b/c==",
      attestation_object: "AAA+",
      client_data_json: "eyJ9/w==",
    }));
    expect(await passkeyCeremony("register", register)).toEqual({
      id: "a-b_c",
      rawId: "a-b_c",
      type: "public-key",
      response: { attestationObject: "AAA-", clientDataJSON: "eyJ9_w" },
      clientExtensionResults: {},
    });
    expect(bridge.callsOf("plugin:macos-passkey|register_passkey")).toEqual([
      { domain: "voram.gg", challenge: [4, 5, 6], username: "ada", userId: [1, 2, 3], salt: [] },
    ]);

    bridge.answer("plugin:macos-passkey|login_passkey", () => ({
      id: "i+",
      raw_id: "i+",
      authenticator_data: "ad/",
      client_data_json: "cd=",
      signature: "s+/=",
      user_handle: null,
    }));
    const assertion = await passkeyCeremony("authenticate", login);
    expect(assertion.response).toEqual({ authenticatorData: "ad_", clientDataJSON: "cd", signature: "s-_" });
    expect(bridge.callsOf("plugin:macos-passkey|login_passkey")).toEqual([
      { domain: "voram.gg", challenge: [4, 5, 6], salt: [] },
    ]);
    await expect(passkeyCeremony("register", { publicKey: { rp: { id: "voram.gg" } } })).rejects.toThrow(
      "passkey register challenge missing rp.id/user",
    );
    await expect(passkeyCeremony("authenticate", { publicKey: {} })).rejects.toThrow(
      "passkey login challenge missing rpId",
    );
  });

  it.each([
    ["Mozilla/5.0 (Macintosh; Intel Mac OS X 14_0) AppleWebKit", "macos"],
    ["Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit", "windows"],
    ["Mozilla/5.0 (X11; Linux x86_64) AppleWebKit/605.1.15", "linux"],
    ["Mozilla/5.0 (X11; FreeBSD amd64)", "other"],
  ])("reads %s as %s", (agent, kind) => expect(detectPlatform(agent)).toBe(kind));
});

describe("token subject", () => {
  const part = (value: unknown) => Buffer.from(JSON.stringify(value)).toString("base64url");
  it.each([
    [`h.${part({ sub: "user-1" })}.s`, "user-1"],
    [`h.${part({ sub: "ü-ß?>>", x: "~~~" })}.s`, "ü-ß?>>"],
    [`h.${part({ name: "no subject" })}.s`, null],
    [`h.${part({ sub: 7 })}.s`, null],
    [`${part({ sub: "two parts" })}.s`, null],
    [`h.${part({ sub: "four" })}.s.x`, null],
    ["h.!!!.s", null],
    [`h.${btoa("not json")}.s`, null],
    ["", null],
  ])("%s gives %s", (token, subject) => expect(jwtSubject(token)).toBe(subject));
});
