import { createRoot } from "solid-js";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { ConnectedAccount } from "../../../sdk";
import { VoramGraphQLError } from "../../../sdk/errors";
import { installFakeBridge, removeFakeBridge, type FakeBridge } from "../../../platform/testing/fakeBridge";
import { DEEP_LINK_WAIT_MS, waitForDeepLinkCallback } from "../../../shell/auth/createClient";
import {
  createAccountsStore,
  parseCallback,
  platformText,
  providerRows,
  PROVIDERS,
  type AccountsApi,
} from "./accountsStore";

const account = (provider: string, extra: Partial<ConnectedAccount> = {}): ConnectedAccount => ({
  id: `c-${provider}`,
  provider,
  username: `${provider}_user`,
  avatarUrl: null,
  isVerified: true,
  status: "ACTIVE",
  ...extra,
});

describe("provider rows", () => {
  it("lists the ten providers in order with their badge and name", () => {
    const rows = providerRows([]);
    expect(rows.map((r) => r.provider)).toEqual([...PROVIDERS]);
    expect(rows.map((r) => `${r.badge} ${r.name}`).slice(0, 4)).toEqual(["ST Steam", "RI Riot", "EP Epic", "XB Xbox"]);
    expect(rows.at(-1)).toMatchObject({ badge: "WA", name: "Wargaming" });
  });

  it.each([
    ["no connection", [], { kind: "notLinked" }, ["connect"]],
    ["an active one", [account("steam")], { kind: "linked", username: "steam_user" }, ["disconnect"]],
    [
      "one without a username",
      [account("steam", { username: null })],
      { kind: "linked", username: null },
      ["disconnect"],
    ],
    [
      "one of unknown status",
      [account("steam", { status: "UNSPECIFIED" })],
      { kind: "linked", username: "steam_user" },
      ["disconnect"],
    ],
    [
      "a lapsed one",
      [account("steam", { status: "NEEDS_REAUTH" })],
      { kind: "needsReauth" },
      ["reconnect", "disconnect"],
    ],
    [
      "two of the provider (the first counts)",
      [account("steam", { status: "NEEDS_REAUTH" }), account("steam", { username: "second" })],
      { kind: "needsReauth" },
      ["reconnect", "disconnect"],
    ],
    ["another provider's", [account("riot")], { kind: "notLinked" }, ["connect"]],
  ])("steam with %s", (_case, connections, status, actions) => {
    const steam = providerRows(connections as ConnectedAccount[]).find((r) => r.provider === "steam");
    expect(steam).toMatchObject({ status, actions });
  });
});

describe("link values", () => {
  it.each([
    ["Mozilla/5.0 (Macintosh; Intel Mac OS X 14_0) AppleWebKit/605.1.15", "desktop_mac"],
    ["Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 Edg/120", "desktop_win"],
    [
      "Mozilla/5.0 (X11; Linux x86_64) AppleWebKit/605.1.15 (KHTML, like Gecko) Version/60.5 Safari/605.1.15",
      "desktop_linux",
    ],
    ["SomethingElse/1.0", "desktop_linux"],
  ])("the platform of %s is %s", (agent, platform) => {
    expect(platformText(agent)).toBe(platform);
  });

  it.each([
    ["voram://oauth/callback?code=c1&state=s1", { code: "c1", state: "s1" }],
    ["voram://oauth/callback?state=s1&code=a%20b", { code: "a b", state: "s1" }],
    ["voram://oauth/callback?error=access_denied&state=s1", null],
    ["voram://oauth/callback?code=&state=s1", null],
    ["voram://oauth/callback?code=c1", null],
    ["not a url", null],
  ])("the callback %s gives %o", (url, parsed) => {
    expect(parseCallback(url)).toEqual(parsed);
  });
});

const flush = () => new Promise((r) => setTimeout(r, 0));

describe("linking and disconnecting", () => {
  let bridge: FakeBridge;
  beforeEach(() => {
    bridge = installFakeBridge();
    vi.spyOn(console, "error").mockImplementation(() => {});
  });
  afterEach(() => {
    removeFakeBridge();
    vi.useRealTimers();
    vi.restoreAllMocks();
  });

  /** The service played by the test; the browser wait is the program's own, fed by "deep-link" events. */
  function setup(overrides: Partial<AccountsApi> = {}) {
    const calls: string[] = [];
    const onChanged = vi.fn();
    const api: AccountsApi = {
      connect: async (provider, platform) => (
        calls.push(`connect ${provider} ${platform}`),
        { authorizeUrl: `https://fake.test/oauth/connect?state=st-${provider}`, state: `st-${provider}` }
      ),
      waitForCallback: waitForDeepLinkCallback,
      complete: async (provider, code, state) => void calls.push(`complete ${provider} ${code} ${state}`),
      disconnect: async (provider) => void calls.push(`disconnect ${provider}`),
      ...overrides,
    };
    const store = createRoot(() => createAccountsStore({ api, onChanged, platform: "desktop_linux" }));
    return { store, calls, onChanged };
  }

  it("links through the browser only with the callback of this attempt; others end nothing", async () => {
    const { store, calls, onChanged } = setup();
    const done = store.link("epic");
    await flush();
    expect(store.busy()).toBe("epic");
    expect(bridge.callsOf("plugin:opener|open_url")).toEqual([
      { url: "https://fake.test/oauth/connect?state=st-epic" },
    ]);

    // Another attempt's callback, a forged one, one without a state and an invite link.
    bridge.dispatch("deep-link", ["voram://oauth/callback?code=stolen&state=st-steam"]);
    bridge.dispatch("deep-link", [
      "voram://oauth/callback?code=forged&state=guess",
      "voram://oauth/callback?code=x",
      "voram://invite/ABC",
    ]);
    await flush();
    expect(calls).toEqual(["connect epic desktop_linux"]);
    expect(store.busy()).toBe("epic");

    // Nothing else runs meanwhile.
    await store.link("steam");
    await store.disconnect("riot");
    expect(calls).toEqual(["connect epic desktop_linux"]);

    bridge.dispatch("deep-link", ["voram://oauth/callback?code=c-1&state=st-epic"]);
    await done;
    expect(calls).toEqual(["connect epic desktop_linux", "complete epic c-1 st-epic"]);
    expect(onChanged).toHaveBeenCalledOnce();
    expect(store.busy()).toBeNull();
    expect(store.error()).toBeNull();
  });

  it("gives up after the wait's time with its message", async () => {
    vi.useFakeTimers();
    const { store, calls, onChanged } = setup();
    const done = store.link("twitch");
    await vi.advanceTimersByTimeAsync(1); // the wait starts once the service has answered
    expect(store.busy()).toBe("twitch");
    await vi.advanceTimersByTimeAsync(DEEP_LINK_WAIT_MS);
    await done;
    expect(store.error()).toBe("Sign-in timed out — no callback received");
    expect(calls).toEqual(["connect twitch desktop_linux"]);
    expect(onChanged).not.toHaveBeenCalled();
    expect(store.busy()).toBeNull();
  });

  const refused = (message: string) => async () => {
    throw new VoramGraphQLError([{ message }]);
  };
  it.each([
    [
      "the start is refused",
      { connect: refused("unknown provider") },
      "unknown provider",
      "connecting an account failed",
    ],
    [
      "the completion is refused",
      { complete: refused("the account link could not be verified") },
      "the account link could not be verified",
      "connecting an account failed",
    ],
    [
      "the completion fails without a message",
      { complete: async () => Promise.reject(new Error("")) },
      "Couldn't link bungie. Try again.",
      "connecting an account failed",
    ],
    [
      "the callback carries an error",
      { waitForCallback: async () => "voram://oauth/callback?error=access_denied&state=st-bungie" },
      "Couldn't link bungie. Try again.",
      null,
    ],
    [
      "the service issues no state",
      { connect: async () => ({ authorizeUrl: "https://fake.test/oauth/connect", state: "" }) },
      "Couldn't link bungie. Try again.",
      null,
    ],
  ])("a link fails when %s", async (_case, overrides, shown, logged) => {
    const answered = async (_url: string, accept: (url: string) => boolean) => {
      const url = "voram://oauth/callback?code=c&state=st-bungie";
      expect(accept(url)).toBe(true);
      return url;
    };
    const { store, calls, onChanged } = setup({ waitForCallback: answered, ...(overrides as Partial<AccountsApi>) });
    await store.link("bungie");
    expect(store.error()).toBe(shown);
    expect(calls.filter((c) => c.startsWith("complete"))).toEqual([]);
    expect(onChanged).not.toHaveBeenCalled();
    expect(store.busy()).toBeNull();
    if (logged) expect(console.error).toHaveBeenCalledWith(logged, expect.anything());
  });

  it("disconnects, and shows a failure's message or the fallback", async () => {
    const { store, calls, onChanged } = setup();
    await store.disconnect("riot");
    expect(calls).toEqual(["disconnect riot"]);
    expect(onChanged).toHaveBeenCalledOnce();

    for (const [error, shown] of [
      [new Error("network down"), "network down"],
      ["no message", "Couldn't link riot. Try again."],
    ] as const) {
      const failing = setup({ disconnect: async () => Promise.reject(error) });
      await failing.store.disconnect("riot");
      expect(failing.store.error()).toBe(shown);
      expect(failing.onChanged).not.toHaveBeenCalled();
      expect(console.error).toHaveBeenCalledWith("disconnecting an account failed", error);
    }
  });

  it("a new attempt clears the last error", async () => {
    const { store } = setup({ disconnect: async () => Promise.reject(new Error("nope")) });
    await store.disconnect("xbox");
    expect(store.error()).toBe("nope");
    const done = store.link("xbox");
    expect(store.error()).toBeNull();
    await flush();
    bridge.dispatch("deep-link", ["voram://oauth/callback?code=c&state=st-xbox"]);
    await done;
  });
});
