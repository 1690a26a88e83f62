// The passkey ceremony of a sign-in: the service's options go to the program's passkey commands
// (or, on macOS, to the system's passkey plug-in) and the credential record comes back.
import { commands } from "../../platform";
import type { PasskeyAction } from "../../sdk";
import { detectPlatform } from "./platformKind";

type Options = Record<string, unknown>;

function member(record: unknown, name: string): unknown {
  return typeof record === "object" && record !== null ? (record as Options)[name] : undefined;
}

function text(value: unknown): string | undefined {
  return typeof value === "string" && value !== "" ? value : undefined;
}

/** A command's rejection text becomes the error's message, unchanged. */
function asError(error: unknown): Error {
  return error instanceof Error ? error : new Error(String(error));
}

export async function passkeyCeremony(action: PasskeyAction, options: Options): Promise<Options> {
  if (detectPlatform() === "macos") return macosCeremony(action, options);
  const publicKey = member(options, "publicKey");
  const rpId = text(action === "register" ? member(member(publicKey, "rp"), "id") : member(publicKey, "rpId"));
  if (!rpId) throw new Error("passkey challenge missing rp id");
  const ceremony = action === "register" ? commands.passkeyRegister : commands.passkeyAuthenticate;
  try {
    return await ceremony(options, `https://${rpId}`);
  } catch (error) {
    throw asError(error);
  }
}

// The macOS plug-in takes bytes as lists of numbers and answers standard base64.

export function base64UrlToBytes(value: string): number[] {
  const base64 = value.replace(/-/g, "+").replace(/_/g, "/");
  return Array.from(atob(base64 + "=".repeat((4 - (base64.length % 4)) % 4)), (c) => c.charCodeAt(0));
}

export function base64ToBase64Url(value: string): string {
  return value.replace(/\+/g, "-").replace(/\//g, "_").replace(/=+$/, "");
}

async function macosCeremony(action: PasskeyAction, options: Options): Promise<Options> {
  const publicKey = member(options, "publicKey");
  const challenge = base64UrlToBytes(text(member(publicKey, "challenge")) ?? "");
  if (action === "register") {
    const domain = text(member(member(publicKey, "rp"), "id"));
    const user = member(publicKey, "user");
    if (!domain || user === undefined || user === null)
      throw new Error("passkey register challenge missing rp.id/user");
    const answer = await commands
      .macosRegisterPasskey({
        domain,
        challenge,
        username: String(member(user, "name") ?? ""),
        userId: base64UrlToBytes(text(member(user, "id")) ?? ""),
        salt: [],
      })
      .catch((error: unknown) => Promise.reject(asError(error)));
    return {
      id: base64ToBase64Url(answer.id ?? ""),
      rawId: base64ToBase64Url(answer.raw_id ?? ""),
      type: "public-key",
      response: {
        attestationObject: base64ToBase64Url(answer.attestation_object ?? ""),
        clientDataJSON: base64ToBase64Url(answer.client_data_json ?? ""),
      },
      clientExtensionResults: {},
    };
  }
  const domain = text(member(publicKey, "rpId"));
  if (!domain) throw new Error("passkey login challenge missing rpId");
  const answer = await commands
    .macosLoginPasskey({ domain, challenge, salt: [] })
    .catch((error: unknown) => Promise.reject(asError(error)));
  const response: Options = {
    authenticatorData: base64ToBase64Url(answer.authenticator_data ?? ""),
    clientDataJSON: base64ToBase64Url(answer.client_data_json ?? ""),
    signature: base64ToBase64Url(answer.signature ?? ""),
  };
  if (answer.user_handle) response.userHandle = base64ToBase64Url(answer.user_handle);
  return {
    id: base64ToBase64Url(answer.id ?? ""),
    rawId: base64ToBase64Url(answer.raw_id ?? answer.id ?? ""),
    type: "public-key",
    response,
    clientExtensionResults: {},
  };
}
