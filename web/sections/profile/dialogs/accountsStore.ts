// Linking game accounts through the provider's page in the system browser, re-linking lapsed ones
// and disconnecting them. One attempt at a time: the provider it runs for is "busy".
import { createSignal } from "solid-js";
import * as sdk from "../../../sdk";
import type { ConnectedAccount, VoramClient } from "../../../sdk";
import { m } from "../../../i18n";
import { detectPlatform } from "../../../shell/auth";
import { failureText } from "../../../ui/failureText";
import { isText, optional, shape, validOrFailed } from "../../../sdk/validate";

export const PROVIDERS = [
  "steam",
  "riot",
  "epic",
  "xbox",
  "battlenet",
  "discord",
  "twitch",
  "bungie",
  "roblox",
  "wargaming",
] as const;
export type Provider = (typeof PROVIDERS)[number];

/** What the service is told about the system the link starts from. */
export function platformText(userAgent: string = navigator.userAgent): string {
  const kind = detectPlatform(userAgent);
  if (kind === "macos") return "desktop_mac";
  if (kind === "windows") return "desktop_win";
  return "desktop_linux";
}

/** The `code` and `state` of a callback link, or null when either is missing, empty or the text is no URL. */
export function parseCallback(url: string): { code: string; state: string } | null {
  let query: URLSearchParams;
  try {
    query = new URL(url).searchParams;
  } catch {
    return null;
  }
  const code = query.get("code");
  const state = query.get("state");
  return code && state ? { code, state } : null;
}

/**
 * Whether a callback answers the attempt that expects `state`. A link carrying another state (or
 * none) was started elsewhere or forged: it must neither end the attempt nor link anything.
 */
export function callbackMatches(url: string, state: string): boolean {
  try {
    return new URL(url).searchParams.get("state") === state;
  } catch {
    return false;
  }
}

export type RowStatus = { kind: "needsReauth" } | { kind: "linked"; username: string | null } | { kind: "notLinked" };
export type RowAction = "connect" | "reconnect" | "disconnect";

export interface ProviderRow {
  provider: Provider;
  /** The provider id with its first letter in upper case. */
  name: string;
  /** The first two letters, upper case. */
  badge: string;
  status: RowStatus;
  actions: RowAction[];
}

/** One row per provider in display order; a provider's connection is its first in the list. */
export function providerRows(connections: readonly ConnectedAccount[]): ProviderRow[] {
  return PROVIDERS.map((provider) => {
    const connection = connections.find((c) => c.provider === provider);
    const row = {
      provider,
      name: provider[0]!.toUpperCase() + provider.slice(1),
      badge: provider.slice(0, 2).toUpperCase(),
    };
    if (!connection) return { ...row, status: { kind: "notLinked" }, actions: ["connect"] };
    if (connection.status === "NEEDS_REAUTH")
      return { ...row, status: { kind: "needsReauth" }, actions: ["reconnect", "disconnect"] };
    return { ...row, status: { kind: "linked", username: connection.username }, actions: ["disconnect"] };
  });
}

/** The service calls of the dialog, replaceable in tests. */
export interface AccountsApi {
  connect(provider: string, platform: string): Promise<{ authorizeUrl: string; state: string }>;
  /** Opens the page in the browser; resolves with the first callback link `accept` accepts. */
  waitForCallback(authorizeUrl: string, accept: (url: string) => boolean): Promise<string>;
  complete(provider: string, code: string, state: string): Promise<void>;
  disconnect(provider: string): Promise<void>;
}

export function accountsApi(client: VoramClient): AccountsApi {
  const gql = client.graphql;
  return {
    connect: async (provider, platform) =>
      validOrFailed(await sdk.connectAccount(gql, provider, platform), isStart, "account link start"),
    waitForCallback: (authorizeUrl, accept) => client.waitForOAuthCallback(authorizeUrl, accept),
    complete: (provider, code, state) => sdk.completeConnectAccount(gql, provider, code, state),
    disconnect: async (provider) => void (await sdk.disconnectAccount(gql, provider)),
  };
}

// An address to open and the state to expect back (which the address may carry instead).
const isStart = shape<{ authorizeUrl: string; state: string }>({ authorizeUrl: isText, state: optional(isText) });

/**
 * The state the link must come back with: the one the service issued for this attempt, else the
 * one its authorisation address carries; none when neither has one.
 */
function expectedState(start: { authorizeUrl: string; state: string }): string | null {
  if (start.state) return start.state;
  try {
    return new URL(start.authorizeUrl).searchParams.get("state") || null;
  } catch {
    return null;
  }
}

export function createAccountsStore(options: { api: AccountsApi; onChanged: () => void; platform?: string }) {
  const { api } = options;
  const [busy, setBusy] = createSignal<Provider | null>(null);
  const [error, setError] = createSignal<string | null>(null);

  /** Runs one attempt for `provider`; a failure shows its message (or the fallback) in the note. */
  async function attempt(provider: Provider, what: string, work: () => Promise<void>) {
    if (busy()) return;
    setBusy(provider);
    setError(null);
    try {
      await work();
    } catch (failure) {
      console.error(what, failure);
      setError(failureText(failure, m.profile.linkFailed({ provider })));
    } finally {
      setBusy(null);
    }
  }

  const link = (provider: Provider) =>
    attempt(provider, "connecting an account failed", async () => {
      const start = await api.connect(provider, options.platform ?? platformText());
      const state = expectedState(start);
      if (!state) {
        setError(m.profile.linkFailed({ provider }));
        return;
      }
      const callback = parseCallback(
        await api.waitForCallback(start.authorizeUrl, (url) => callbackMatches(url, state)),
      );
      if (!callback) {
        setError(m.profile.linkFailed({ provider }));
        return;
      }
      await api.complete(provider, callback.code, callback.state);
      options.onChanged();
    });

  const disconnect = (provider: Provider) =>
    attempt(provider, "disconnecting an account failed", async () => {
      await api.disconnect(provider);
      options.onChanged();
    });

  return { busy, error, link, disconnect };
}

export type AccountsStore = ReturnType<typeof createAccountsStore>;
