// Access and refresh tokens. Access tokens are JWTs (HS256) whose subject is the user id; the
// secret comes from FAKE_SERVICE_JWT_SECRET, a saved world, or is drawn at start, so none is kept
// in the sources.
// Refresh tokens are opaque and rotate: each one is good for a single refresh.
import { createHmac, randomBytes, timingSafeEqual, createHash } from "node:crypto";

const ACCESS_TOKEN_SECONDS = 15 * 60;

export function createTokens({
  secret = process.env.FAKE_SERVICE_JWT_SECRET || randomBytes(32).toString("hex"),
  refreshTokens: saved = [],
} = {}) {
  const refreshTokens = new Map(saved); // sha-256 of the token -> { userId, deviceId }

  const sign = (payload) => {
    const head = b64url(JSON.stringify({ alg: "HS256", typ: "JWT" }));
    const body = b64url(JSON.stringify(payload));
    return `${head}.${body}.${mac(secret, `${head}.${body}`)}`;
  };

  return {
    issueAccessToken(userId, deviceId) {
      const now = Math.floor(Date.now() / 1000);
      return sign({
        sub: userId,
        did: deviceId,
        iat: now,
        exp: now + ACCESS_TOKEN_SECONDS,
        jti: randomBytes(8).toString("hex"),
      });
    },

    /** The token's claims when it is ours and current; null otherwise. */
    verifyAccessToken(token) {
      const parts = typeof token === "string" ? token.split(".") : [];
      if (parts.length !== 3) return null;
      const [head, body, signature] = parts;
      const expected = Buffer.from(mac(secret, `${head}.${body}`));
      const given = Buffer.from(signature);
      if (expected.length !== given.length || !timingSafeEqual(expected, given)) return null;
      try {
        const header = JSON.parse(Buffer.from(head, "base64url").toString("utf8"));
        const claims = JSON.parse(Buffer.from(body, "base64url").toString("utf8"));
        if (header.alg !== "HS256" || typeof claims.sub !== "string") return null;
        if (typeof claims.exp !== "number" || claims.exp <= Date.now() / 1000) return null;
        return claims;
      } catch {
        return null;
      }
    },

    issueRefreshToken(userId, deviceId) {
      const token = randomBytes(32).toString("base64url");
      refreshTokens.set(digest(token), { userId, deviceId });
      return token;
    },

    /** Spends a refresh token: its session, or null when it is unknown or already spent. */
    spendRefreshToken(token) {
      const key = digest(String(token));
      const session = refreshTokens.get(key) ?? null;
      refreshTokens.delete(key);
      return session;
    },

    reset() {
      refreshTokens.clear();
    },

    /** What createTokens takes to go on with these sessions. */
    snapshot() {
      return { secret, refreshTokens: [...refreshTokens] };
    },
  };
}

/** The verified subject of a request's bearer token, or null. */
export function bearerSubject(req, tokens) {
  const header = req.headers.authorization ?? "";
  const match = /^Bearer (.+)$/.exec(header);
  return match ? (tokens.verifyAccessToken(match[1])?.sub ?? null) : null;
}

function b64url(text) {
  return Buffer.from(text, "utf8").toString("base64url");
}

function mac(secret, text) {
  return createHmac("sha256", secret).update(text).digest("base64url");
}

function digest(text) {
  return createHash("sha256").update(text).digest("hex");
}
