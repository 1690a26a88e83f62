// The window's service client with the desktop pieces installed: the deep-link wait of the
// browser sign-in, the device fingerprint from the program, and the passkey ceremony.
import { commands, openUrl, type UnlistenFn } from "../../platform";
import { API_BASE_URL, RIG_URL, VoramClient, WS_URL, type DeviceFingerprintProvider } from "../../sdk";
import { passkeyCeremony } from "./passkeyCeremony";
import { isPasskeyPlatform } from "./platformKind";

export const DEEP_LINK_WAIT_MS = 300_000;
const CALLBACK_PREFIX = "voram://oauth/callback";

/**
 * Opens the authorisation page in the system browser and answers the first callback link that
 * reaches this window as "deep-link" (and that `accept` accepts, when given); other links are ignored.
 */
export function waitForDeepLinkCallback(
  authorizationUrl: string,
  accept: (callbackUrl: string) => boolean = () => true,
): Promise<string> {
  return new Promise((resolve, reject) => {
    let settled = false;
    let unlisten: UnlistenFn | undefined;
    const settle = (finish: () => void) => {
      if (settled) return;
      settled = true;
      clearTimeout(timer);
      unlisten?.();
      finish();
    };
    const timer = setTimeout(
      () => settle(() => reject(new Error("Sign-in timed out — no callback received"))),
      DEEP_LINK_WAIT_MS,
    );
    commands
      .listenTo("deep-link", (urls) => {
        const callback = Array.isArray(urls)
          ? urls.find((url) => typeof url === "string" && url.startsWith(CALLBACK_PREFIX) && accept(url))
          : undefined;
        if (callback !== undefined) settle(() => resolve(callback));
      })
      .then(async (off) => {
        unlisten = off;
        if (settled) return off();
        await openUrl(authorizationUrl);
      })
      .catch((error: unknown) => settle(() => reject(error)));
  });
}

/** Asks the program each time; a refusal gives no fingerprint. */
export const commandFingerprintProvider: DeviceFingerprintProvider = {
  fingerprint: async () => {
    try {
      return await commands.getDeviceFingerprint();
    } catch {
      return null;
    }
  },
};

export function createClient(): VoramClient {
  const client = new VoramClient({ apiBaseUrl: API_BASE_URL, graphqlBaseUrl: RIG_URL, wsBaseUrl: WS_URL });
  client.setOAuthCallbackHandler(waitForDeepLinkCallback);
  client.setDeviceFingerprintProvider(commandFingerprintProvider);
  if (isPasskeyPlatform()) client.setPasskeyCeremonyProvider(passkeyCeremony);
  return client;
}
