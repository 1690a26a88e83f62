import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { createRoot } from "solid-js";
import { PasskeyCodeRequiredError, VoramApiError, VoramSDKError } from "../../sdk";
import { mapSignInError, type SignInStatus } from "./signInErrors";
import { listenForInviteLinks, parseInviteLink } from "./inviteLinks";
import {
  providerButtonState,
  providerDelayMs,
  providerOffset,
  RING_CIRCUMFERENCE,
  SLOT_STEP_MS,
} from "./wheelGeometry";
import { createSignInStore, type SignInClient } from "./signInStore";
import type { RegistrationMode } from "../auth";
import { providers } from "./providers";
import { installFakeBridge } from "../../platform/testing/fakeBridge";

describe("wheel geometry", () => {
  it.each([
    // provider, x, y: clockwise from the bottom, steam lower left to apple lower right
    ["steam", -107.387, 62],
    ["discord", -107.387, -62],
    ["google", 0, -124],
    ["twitch", 107.387, -62],
    ["apple", 107.387, 62],
  ])("puts %s at (%f, %f) from the centre", (id, x, y) => {
    const offset = providerOffset(providers.findIndex((p) => p.id === id));
    expect(offset.x).toBeCloseTo(x, 2);
    expect(offset.y).toBeCloseTo(y, 2);
  });

  it("pops the providers out behind the comet and folds them back in reverse", () => {
    expect(SLOT_STEP_MS).toBeCloseTo(233.33, 2);
    expect([0, 1, 2, 3, 4].map((i) => Math.round(providerDelayMs(i, true)))).toEqual([233, 467, 700, 933, 1167]);
    expect([0, 1, 2, 3, 4].map((i) => Math.round(providerDelayMs(i, false)))).toEqual([1167, 933, 700, 467, 233]);
    expect(RING_CIRCUMFERENCE).toBeCloseTo(779.115, 3);
  });

  it.each([
    [{ social: false, busyProvider: undefined, passkeyBusy: false }, "steam", "hidden"],
    [{ social: false, busyProvider: undefined, passkeyBusy: true }, "steam", "hidden"],
    [{ social: true, busyProvider: undefined, passkeyBusy: false }, "steam", "open"],
    [{ social: true, busyProvider: "google", passkeyBusy: false }, "google", "busy"],
    [{ social: true, busyProvider: "google", passkeyBusy: false }, "apple", "dimmed"],
    [{ social: true, busyProvider: undefined, passkeyBusy: true }, "twitch", "dimmed"],
  ] as const)("with %o the %s button is %s", (activity, id, state) => {
    expect(providerButtonState(id, activity)).toBe(state);
  });
});

describe("mapSignInError", () => {
  it.each<[unknown, SignInStatus]>([
    ...[
      "signup_invite_only",
      "claim_code_invalid_format",
      "claim_code_not_found",
      "claim_code_already_used",
      "invite_code_invalid_format",
      "invite_code_not_found",
      "invite_code_already_used",
    ].map((code): [unknown, SignInStatus] => [new VoramApiError(403, code, "x"), { kind: "invite_required" }]),
    [new VoramApiError(403, "signup_waitlisted", "x"), { kind: "waitlisted" }],
    [
      new VoramApiError(403, "country_unavailable", "x"),
      { kind: "error", message: "Voram isn't live in your region yet." },
    ],
    [new VoramApiError(429, "rate_limited", "Slow down"), { kind: "error", message: "Slow down" }],
    [new VoramApiError(400, "bad", "x".repeat(5_000)), { kind: "error", message: `${"x".repeat(199)}…` }],
    [
      new TypeError("Load failed"),
      { kind: "error", message: "Can't reach Voram. Check your connection and try again." },
    ],
    [
      new VoramSDKError("OAuth callback missing handoff code"),
      { kind: "error", message: "That didn't work. Try again." },
    ],
    [new Error("Sign-in timed out — no callback received"), { kind: "error", message: "That didn't work. Try again." }],
    ["passkey ceremony failed: cancelled", { kind: "error", message: "That didn't work. Try again." }],
  ])("maps %o to %o", (error, status) => {
    expect(mapSignInError(error)).toEqual(status);
  });
});

describe("invite links", () => {
  it.each([
    ["voram://invite/voram-beta-0001?src=mail", "VORAM-BETA-0001"],
    ["voram://invite/abc#frag", "ABC"],
    ["voram://invite/caf%C3%A9", "CAFÉ"],
    ["voram://invite/", undefined],
    ["voram://invite/?x=1", undefined],
    ["voram://invite/%E0%A4%A", undefined],
    ["voram://oauth/callback?handoff=1", undefined],
    ["https://voram.app/invite/abc", undefined],
  ])("%s carries %s", (url, code) => {
    expect(parseInviteLink(url)).toBe(code);
  });

  it("passes every carried code in payload order until stopped", async () => {
    const bridge = installFakeBridge();
    const codes: string[] = [];
    const stop = listenForInviteLinks((code) => codes.push(code));
    await vi.waitFor(() => expect(bridge.listeners.size).toBe(1));
    bridge.dispatch("deep-link", ["voram://oauth/callback?handoff=x", "voram://invite/one", "voram://invite/two"]);
    bridge.dispatch("deep-link", ["voram://invite/"]);
    stop();
    await vi.waitFor(() => expect(bridge.listeners.size).toBe(0));
    bridge.dispatch("deep-link", ["voram://invite/three"]);
    expect(codes).toEqual(["ONE", "TWO"]);
  });
});

describe("sign-in store", () => {
  let client: { [K in keyof SignInClient]: ReturnType<typeof vi.fn> };
  let completeSignIn: ReturnType<typeof vi.fn>;
  let mode: RegistrationMode;
  let dispose: () => void;

  function makeStore() {
    return createRoot((d) => {
      dispose = d;
      return createSignInStore({
        sdk: client as unknown as SignInClient,
        oauthRedirectUri: "voram://oauth/callback",
        registrationMode: () => mode,
        completeSignIn: completeSignIn as () => Promise<void>,
      });
    });
  }

  beforeEach(() => {
    client = {
      loginWithOAuth: vi.fn(async () => ({})),
      loginWithPasskey: vi.fn(async () => ({})),
      requestRecoveryCode: vi.fn(async () => ({})),
    };
    completeSignIn = vi.fn(async () => {});
    mode = "open";
    vi.spyOn(console, "error").mockImplementation(() => {});
  });
  afterEach(() => {
    dispose();
    vi.restoreAllMocks();
  });

  it("gates invite-only sign-ups until a code is locked in or skipped", () => {
    mode = "invite_only";
    const store = makeStore();
    expect(store.gateShown()).toBe(true);
    store.setInviteCode("   ");
    store.submitGate();
    expect(store.gateShown()).toBe(true);
    store.setInviteCode("voram-beta-0001");
    expect(store.inviteCode()).toBe("VORAM-BETA-0001");
    store.submitGate();
    expect(store.gateShown()).toBe(false);

    const skipped = makeStore();
    skipped.skipGate();
    expect(skipped.gateShown()).toBe(false);
    mode = "waitlist";
    expect(makeStore().gateShown()).toBe(false);
  });

  it("asks for an e-mail before Steam and sends it only for Steam", async () => {
    const store = makeStore();
    await store.signInWithProvider("steam");
    expect(store.status()).toEqual({ kind: "steam_email" });
    expect(client.loginWithOAuth).not.toHaveBeenCalled();

    store.setEmail("  ada@example.com ");
    store.submitSteamEmail();
    await vi.waitFor(() => expect(completeSignIn).toHaveBeenCalledTimes(1));
    await makeStore().signInWithProvider("discord");
    expect(client.loginWithOAuth.mock.calls).toEqual([
      [
        "steam",
        "voram://oauth/callback",
        { deviceType: "desktop" },
        { claimCode: undefined, email: "ada@example.com" },
      ],
      ["discord", "voram://oauth/callback", { deviceType: "desktop" }, { claimCode: undefined, email: undefined }],
    ]);
  });

  it("shows one e-mail field at a time: the passkey form or the Steam step", async () => {
    const store = makeStore();
    await store.signInWithProvider("steam");
    store.showPasskeyForm();
    expect([store.passkeyFormOpen(), store.status()]).toEqual([true, { kind: "none" }]);
    await store.signInWithProvider("steam");
    expect([store.passkeyFormOpen(), store.status()]).toEqual([false, { kind: "steam_email" }]);
    expect(client.loginWithOAuth).not.toHaveBeenCalled();
  });

  it("retries the refused provider with the code from the invite form", async () => {
    client.loginWithOAuth.mockRejectedValueOnce(new VoramApiError(403, "signup_invite_only", "Invite only"));
    const store = makeStore();
    await store.signInWithProvider("google");
    expect(store.status()).toEqual({ kind: "invite_required" });
    expect(completeSignIn).not.toHaveBeenCalled();

    store.setInviteCode("voram-beta-0002 ");
    store.submitInviteRequired();
    await vi.waitFor(() => expect(completeSignIn).toHaveBeenCalledTimes(1));
    expect(client.loginWithOAuth.mock.calls[1]).toEqual([
      "google",
      "voram://oauth/callback",
      { deviceType: "desktop" },
      { claimCode: "VORAM-BETA-0002", email: undefined },
    ]);
  });

  it("sends a refused passkey sign-in again, not an earlier provider, with the code from the invite form", async () => {
    const refusal = new VoramApiError(403, "signup_invite_only", "Invite only");
    client.loginWithOAuth.mockRejectedValueOnce(refusal);
    client.loginWithPasskey.mockRejectedValueOnce(refusal);
    const store = makeStore();
    await store.signInWithProvider("google");
    store.setEmail("new@example.com");
    store.submitPasskey();
    await vi.waitFor(() => expect(store.status()).toEqual({ kind: "invite_required" }));

    store.setInviteCode("voram-beta-0002");
    store.submitInviteRequired();
    await vi.waitFor(() => expect(completeSignIn).toHaveBeenCalledTimes(1));
    expect(client.loginWithOAuth).toHaveBeenCalledTimes(1);
    expect(client.loginWithPasskey.mock.calls[1]).toEqual([
      "new@example.com",
      { deviceType: "desktop" },
      { claimCode: "VORAM-BETA-0002" },
      undefined,
    ]);
  });

  it("shows the busy provider while the browser sign-in runs and starts no second flow", async () => {
    let finish!: () => void;
    client.loginWithOAuth.mockReturnValueOnce(new Promise<void>((resolve) => (finish = resolve)));
    const store = makeStore();
    const first = store.signInWithProvider("twitch");
    expect(store.busyProvider()).toBe("twitch");
    await store.signInWithProvider("apple");
    store.submitPasskey();
    expect(client.loginWithOAuth).toHaveBeenCalledTimes(1);
    finish();
    await first;
    expect(completeSignIn).toHaveBeenCalledTimes(1);
  });

  it("runs the e-mail code step when the service wants one", async () => {
    client.loginWithPasskey.mockRejectedValueOnce(new PasskeyCodeRequiredError());
    const store = makeStore();
    store.setEmail(" ada@example.com");
    store.setInviteCode("voram-beta-0001");
    store.submitPasskey();
    await vi.waitFor(() => expect(store.status()).toEqual({ kind: "passkey_code" }));
    expect(client.requestRecoveryCode).toHaveBeenCalledWith("ada@example.com");

    store.setCode(" 123456 ");
    store.submitCode();
    expect(store.status()).toEqual({ kind: "passkey_busy" });
    await vi.waitFor(() => expect(completeSignIn).toHaveBeenCalledTimes(1));
    expect(client.loginWithPasskey.mock.calls).toEqual([
      ["ada@example.com", { deviceType: "desktop" }, { claimCode: "VORAM-BETA-0001" }, undefined],
      ["ada@example.com", { deviceType: "desktop" }, { claimCode: "VORAM-BETA-0001" }, "123456"],
    ]);
  });

  it("asks for the new code with an empty field after an earlier code was refused", async () => {
    client.loginWithPasskey
      .mockRejectedValueOnce(new PasskeyCodeRequiredError())
      .mockRejectedValueOnce(new VoramApiError(400, "recovery_code_invalid", "That code is wrong"))
      .mockRejectedValueOnce(new PasskeyCodeRequiredError());
    const store = makeStore();
    store.setEmail("ada@example.com");
    store.submitPasskey();
    await vi.waitFor(() => expect(store.status()).toEqual({ kind: "passkey_code" }));
    store.setCode("111111");
    store.submitCode();
    await vi.waitFor(() => expect(store.status()).toEqual({ kind: "error", message: "That code is wrong" }));
    store.submitPasskey();
    await vi.waitFor(() => expect(store.status()).toEqual({ kind: "passkey_code" }));
    expect(store.code()).toBe("");
    expect(client.requestRecoveryCode).toHaveBeenCalledTimes(2);
  });

  it.each([
    [
      "a cancelled passkey dialog",
      "passkey",
      "passkey ceremony failed: cancelled",
      { kind: "error", message: "That didn't work. Try again." },
    ],
    [
      "a failed code request",
      "code",
      new VoramApiError(429, "rate_limited", "Too many codes"),
      { kind: "error", message: "Too many codes" },
    ],
    [
      "a failed session save",
      "save",
      "keyring write failed: locked",
      { kind: "error", message: "That didn't work. Try again." },
    ],
  ])("ends %s in its status", async (_, step, error, status) => {
    if (step === "passkey") client.loginWithPasskey.mockRejectedValueOnce(error);
    if (step === "code") {
      client.loginWithPasskey.mockRejectedValueOnce(new PasskeyCodeRequiredError());
      client.requestRecoveryCode.mockRejectedValueOnce(error);
    }
    if (step === "save") completeSignIn.mockRejectedValueOnce(error);
    const store = makeStore();
    store.setEmail("ada@example.com");
    store.submitPasskey();
    await vi.waitFor(() => expect(store.status()).toEqual(status));
  });

  it("sends nothing for blank forms", () => {
    const store = makeStore();
    store.setEmail("   ");
    store.submitPasskey();
    store.submitSteamEmail();
    store.setCode(" ");
    store.submitCode();
    store.setInviteCode("X");
    store.submitInviteRequired();
    expect(client.loginWithPasskey).not.toHaveBeenCalled();
    expect(client.loginWithOAuth).not.toHaveBeenCalled();
  });
});
