// The REST API (sign-in, sessions, devices, invitations, availability) under /v1/.
import { createHash, randomBytes, randomUUID } from "node:crypto";
import { HttpError } from "./http.mjs";
import { bearerSubject } from "./tokens.mjs";
import { VIEWER_ID } from "./store.mjs";
import { admitNewcomer } from "./signup.mjs";

const OAUTH_PROVIDERS = new Set(["discord", "google", "steam", "twitch", "riot", "apple", "epic", "xbox"]);
const CLAIM_CODE_FORMAT = /^[A-Z0-9-]{4,32}$/;
const INVITE_QUOTA = 3;

export function registerRestRoutes(router) {
  router.add("GET", "/v1/availability", ({ world }) => world.store.availability);

  router.add("POST", "/v1/availability/interest", ({ body, world }) => {
    world.store.interest.push({ country: text(body, "country", false), email: text(body, "email") });
  });

  router.add("POST", "/v1/claim-code/redeem", ({ req, body, world }) => {
    const userId = requireUser(req, world);
    const code = text(body, "claim_code");
    if (!CLAIM_CODE_FORMAT.test(code))
      throw new HttpError(400, "claim_code_invalid_format", "That code doesn't look right");
    const claim = world.store.claimCodes.get(code);
    if (!claim) throw new HttpError(404, "claim_code_not_found", "No such code");
    if (claim.redeemedBy === userId)
      throw new HttpError(409, "claim_code_already_redeemed", "You already redeemed this code");
    if (claim.redeemedBy) throw new HttpError(409, "claim_code_already_used", "This code has already been used");
    claim.redeemedBy = userId;
    return { redeemed: true, xp_carried: 250 };
  });

  router.add("GET", "/v1/devices", ({ req, world }) => {
    const userId = bearerSubject(req, world.tokens);
    return { devices: world.store.devices.filter((d) => !userId || d.user_id === userId) };
  });

  router.add("DELETE", "/v1/devices/:id", ({ params, world }) => {
    device(world, params.id);
    world.store.devices = world.store.devices.filter((d) => d.id !== params.id);
  });

  router.add("PUT", "/v1/devices/:id/push-token", ({ params, body, world }) => {
    device(world, params.id).push_token = text(body, "push_token");
  });

  router.add("DELETE", "/v1/devices/:id/push-token", ({ params, world }) => {
    device(world, params.id).push_token = null;
  });

  router.add("POST", "/v1/invites/generate", ({ req, world }) => {
    const userId = requireUser(req, world);
    const mine = world.store.invites.filter((i) => i.created_by === userId);
    if (mine.length >= INVITE_QUOTA) throw new HttpError(429, "invite_quota_exhausted", "No invites left");
    const invite = {
      code: `VORAM-${randomBytes(4).toString("hex").toUpperCase()}`,
      created_by: userId,
      expires_at: new Date(Date.now() + 7 * 86_400_000).toISOString(),
    };
    world.store.invites.push(invite);
    world.store.claimCodes.set(invite.code, { redeemedBy: null });
    return { code: invite.code, expires_at: invite.expires_at };
  });

  router.add("GET", "/v1/invites/quota", ({ req, world }) => {
    const userId = requireUser(req, world);
    const used = world.store.invites.filter((i) => i.created_by === userId).length;
    return { total: INVITE_QUOTA, used, remaining: INVITE_QUOTA - used };
  });

  router.add("POST", "/v1/oauth/:provider/start", ({ params, body, world }) => {
    if (!OAUTH_PROVIDERS.has(params.provider))
      throw new HttpError(404, "unknown_provider", `Unknown provider ${params.provider}`);
    const clientRedirect = text(body, "client_redirect");
    if (!clientRedirect.startsWith("voram://"))
      throw new HttpError(400, "invalid_redirect", "client_redirect must be a voram:// address");
    const challenge = text(body, "handoff_challenge");
    if (!/^[0-9a-f]{64}$/.test(challenge))
      throw new HttpError(400, "invalid_challenge", "handoff_challenge must be 64 hex digits");
    const claimCode = text(body, "claim_code", false);
    const email = text(body, "email", false);
    const request = randomUUID();
    world.oauth.requests.set(request, { provider: params.provider, clientRedirect, challenge, claimCode, email });
    return { auth_url: `${world.urls.rest}/oauth/authorize?request=${request}` };
  });

  // Stands in for the provider's consent page: it approves at once (or refuses with ?deny=1) and
  // sends the browser back to the client's redirect with a one-time hand-off code.
  router.add("GET", "/oauth/authorize", ({ res, query, world }) => {
    const request = world.oauth.requests.get(query.get("request") ?? "");
    if (!request) throw new HttpError(404, "unknown_request", "This sign-in link is no longer valid");
    world.oauth.requests.delete(query.get("request"));
    const target = new URL(request.clientRedirect);
    if (query.get("deny") === "1") {
      target.searchParams.set("error", "access_denied");
    } else {
      try {
        const userId = signInUser(world, request.email, request.claimCode);
        const handoff = randomBytes(24).toString("base64url");
        world.oauth.handoffs.set(handoff, { ...request, userId });
        target.searchParams.set("handoff", handoff);
      } catch (error) {
        // A refused sign-up goes back to the client like any other refusal of the provider.
        if (!(error instanceof HttpError)) throw error;
        target.searchParams.set("error", error.code);
      }
    }
    res.writeHead(302, { Location: target.toString() }).end();
  });

  router.add("POST", "/v1/oauth/handoff", ({ req, body, world }) => {
    const code = text(body, "handoff_code");
    const handoff = world.oauth.handoffs.get(code);
    if (!handoff) throw new HttpError(400, "invalid_handoff", "Unknown or used hand-off code");
    world.oauth.handoffs.delete(code);
    const verifier = text(body, "handoff_verifier");
    if (createHash("sha256").update(verifier, "utf8").digest("hex") !== handoff.challenge) {
      throw new HttpError(400, "invalid_handoff_verifier", "The hand-off verifier does not match");
    }
    return openSession(world, handoff.userId, body, req);
  });

  router.add("POST", "/v1/recovery/email-code/request", ({ body, world }) => {
    const email = text(body, "email");
    world.store.recoveryCodes.set(
      email.toLowerCase(),
      String(randomBytes(3).readUIntBE(0, 3) % 1_000_000).padStart(6, "0"),
    );
  });

  router.add("POST", "/v1/token/refresh", ({ body, world }) => {
    const session = world.tokens.spendRefreshToken(text(body, "refresh_token"));
    if (!session) throw new HttpError(401, "invalid_refresh_token", "The refresh token is invalid or already used");
    return {
      access_token: world.tokens.issueAccessToken(session.userId, session.deviceId),
      refresh_token: world.tokens.issueRefreshToken(session.userId, session.deviceId),
    };
  });

  router.add("POST", "/v1/dev/session", ({ req, world }) =>
    openSession(world, VIEWER_ID, { device_type: "desktop" }, req),
  );

  registerAccountLinkRoutes(router);
}

/** Registers the device the session belongs to and issues its first pair of tokens. */
export function openSession(world, userId, body, req) {
  const deviceId = randomUUID();
  world.store.devices.push({
    id: deviceId,
    user_id: userId,
    device_name: text(body, "device_name", false) ?? null,
    device_type: text(body, "device_type", false) ?? null,
    app_version: text(body, "app_version", false) ?? null,
    fingerprint: req.headers["x-device-fingerprint"] ?? null,
    last_seen_at: new Date().toISOString(),
    push_token: null,
  });
  return {
    access_token: world.tokens.issueAccessToken(userId, deviceId),
    refresh_token: world.tokens.issueRefreshToken(userId, deviceId),
    device_id: deviceId,
  };
}

/** The account with that e-mail, whatever its case. */
export function accountByEmail(world, email) {
  return world.store.users.find((u) => u.email?.toLowerCase() === email.toLowerCase());
}

/**
 * The user a sign-in lands on: the account with that e-mail, a new account (as the sign-up policy
 * admits it, redeeming the claim code), or the seeded viewer.
 */
export function signInUser(world, email, claimCode) {
  if (!email) return VIEWER_ID;
  const known = accountByEmail(world, email);
  if (known) return known.id;
  const claim = admitNewcomer(world, claimCode);
  const id = randomUUID();
  if (claim) claim.redeemedBy = id;
  world.store.users.push({
    ...world.store.users.find((u) => !u.onboardingCompleted),
    id,
    email,
    createdAt: new Date().toISOString(),
  });
  return id;
}

function requireUser(req, world) {
  const userId = bearerSubject(req, world.tokens);
  if (!userId) throw new HttpError(401, "unauthorized", "A valid access token is required");
  return userId;
}

function device(world, id) {
  const found = world.store.devices.find((d) => d.id === id);
  if (!found) throw new HttpError(404, "device_not_found", "No such device");
  return found;
}

/** A text member of a JSON body; a required one that is missing is a 400. */
export function text(body, name, required = true) {
  const value = body?.[name];
  if (typeof value === "string" && value !== "") return value;
  if (value === undefined || value === null || value === "") {
    if (!required) return undefined;
    throw new HttpError(400, "invalid_request", `${name} is required`);
  }
  throw new HttpError(400, "invalid_request", `${name} must be a text`);
}

// Stands in for a game provider's consent page when an account is linked: it sends the browser
// back with the code and the state the link was started with.
function registerAccountLinkRoutes(router) {
  router.add("GET", "/oauth/connect", ({ res, query, world }) => {
    const pending = world.store.pendingConnections.get(query.get("state") ?? "");
    if (!pending) throw new HttpError(404, "unknown_state", "This link is no longer valid");
    const target = new URL("voram://oauth/callback");
    target.searchParams.set("code", pending.code);
    target.searchParams.set("state", query.get("state"));
    res.writeHead(302, { Location: target.toString() }).end();
  });
}
