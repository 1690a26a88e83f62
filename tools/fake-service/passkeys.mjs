// Passkey sign-in under /v1/passkeys/: the start call hands out WebAuthn options and a session,
// the finish call verifies the client's credential record with @simplewebauthn/server and opens
// a session. An e-mail without an account registers a new one; an account without a passkey must
// first prove the e-mail with a recovery code; an account with passkeys authenticates.
//
// The relying party is FAKE_SERVICE_PASSKEY_RP_ID (default "localhost") at the origin
// "https://" + RP id, which is what the desktop client sends for it.
import { randomUUID } from "node:crypto";
import {
  generateAuthenticationOptions,
  generateRegistrationOptions,
  verifyAuthenticationResponse,
  verifyRegistrationResponse,
} from "@simplewebauthn/server";
import { HttpError } from "./http.mjs";
import { accountByEmail, openSession, signInUser, text } from "./rest.mjs";

const RP_NAME = "Voram";

export function registerPasskeyRoutes(router) {
  router.add("POST", "/v1/passkeys/start", async ({ body, world }) => {
    const email = text(body, "email");
    const code = text(body, "code", false);
    const { passkeySessions: sessions, passkeyCredentials: credentials } = world.store;
    const rpID = relyingPartyId();
    const account = accountByEmail(world, email);
    const registered = account ? (credentials.get(account.id) ?? []) : [];

    let action;
    let publicKey;
    if (registered.length > 0) {
      action = "authenticate";
      publicKey = await generateAuthenticationOptions({
        rpID,
        allowCredentials: registered.map(({ id, transports }) => ({ id, transports })),
        userVerification: "preferred",
      });
    } else {
      if (account && !spendRecoveryCode(world, email, code)) return { action: "code_required" };
      action = "register";
      publicKey = await generateRegistrationOptions({
        rpName: RP_NAME,
        rpID,
        userName: email,
        userDisplayName: account?.displayName ?? email,
        userID: new TextEncoder().encode(account?.id ?? `new:${email.toLowerCase()}`),
        attestationType: "none",
        authenticatorSelection: { residentKey: "preferred", userVerification: "preferred" },
      });
    }
    const sessionId = randomUUID();
    sessions.set(sessionId, { action, email: email.toLowerCase(), challenge: publicKey.challenge });
    return { action, options: { publicKey }, session_id: sessionId };
  });

  router.add("POST", "/v1/passkeys/finish", async ({ req, body, world }) => {
    const { passkeySessions: sessions, passkeyCredentials: credentials } = world.store;
    const sessionId = text(body, "session_id");
    const session = sessions.get(sessionId);
    sessions.delete(sessionId);
    if (!session || session.email !== text(body, "email").toLowerCase()) {
      throw new HttpError(400, "invalid_passkey_session", "Unknown or used passkey session");
    }
    const rpID = relyingPartyId();
    // The client spreads its credential record into the body; its extension outputs travel as `extensions`.
    const response = {
      id: body.id,
      rawId: body.rawId,
      response: body.response,
      type: body.type,
      clientExtensionResults: body.extensions ?? {},
    };
    const expected = { expectedChallenge: session.challenge, expectedOrigin: `https://${rpID}`, expectedRPID: rpID };

    if (session.action === "register") {
      const result = await verified(() =>
        verifyRegistrationResponse({ response, ...expected, requireUserVerification: false }),
      );
      const userId = signInUser(world, session.email, text(body, "claim_code", false));
      const { id, publicKey, counter, transports } = result.registrationInfo.credential;
      credentials.set(userId, [...(credentials.get(userId) ?? []), { id, publicKey, counter, transports }]);
      return openSession(world, userId, body, req);
    }

    const owner = [...credentials.entries()].find(([, list]) => list.some((c) => c.id === body.id));
    const credential = owner?.[1].find((c) => c.id === body.id);
    const account = owner && world.store.users.find((u) => u.id === owner[0]);
    if (!credential || account?.email?.toLowerCase() !== session.email) {
      throw new HttpError(400, "passkey_verification_failed", "Unknown passkey");
    }
    const result = await verified(() =>
      verifyAuthenticationResponse({ response, ...expected, credential, requireUserVerification: false }),
    );
    credential.counter = result.authenticationInfo.newCounter;
    return openSession(world, owner[0], body, req);
  });
}

function relyingPartyId() {
  return process.env.FAKE_SERVICE_PASSKEY_RP_ID || "localhost";
}

function spendRecoveryCode(world, email, code) {
  const expected = world.store.recoveryCodes.get(email.toLowerCase());
  if (!code || !expected || code !== expected) return false;
  world.store.recoveryCodes.delete(email.toLowerCase());
  return true;
}

async function verified(verify) {
  let result;
  try {
    result = await verify();
  } catch (error) {
    throw new HttpError(400, "passkey_verification_failed", String(error?.message ?? error));
  }
  if (!result.verified) throw new HttpError(400, "passkey_verification_failed", "The passkey could not be verified");
  return result;
}
