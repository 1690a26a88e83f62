// @vitest-environment node
import { createHash, randomBytes } from "node:crypto";
import { spawn } from "node:child_process";
import { once } from "node:events";
import { mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { createServer } from "node:net";
import { fileURLToPath } from "node:url";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { afterAll, beforeAll, describe, expect, it, vi } from "vitest";
import { startFakeService } from "./main.mjs";

let fake;
beforeAll(async () => {
  fake = await startFakeService({ ephemeral: true });
});
afterAll(() => fake?.close());

const post = (path, body, headers = {}) =>
  fetch(fake.urls.rest + path, {
    method: "POST",
    headers: { "Content-Type": "application/json", ...headers },
    body: JSON.stringify(body),
  });

const claimsOf = (jwt) => JSON.parse(Buffer.from(jwt.split(".")[1], "base64url").toString());

describe("CORS", () => {
  it.each([
    ["the app's origin", "app://localhost", "app://localhost"],
    ["another origin", "https://evil.example", null],
  ])("answers a preflight from %s", async (_name, origin, allowed) => {
    const response = await fetch(fake.urls.graphql + "/graphql", {
      method: "OPTIONS",
      headers: {
        Origin: origin,
        "Access-Control-Request-Method": "POST",
        "Access-Control-Request-Headers": "authorization",
      },
    });
    expect(response.status).toBe(204);
    expect(response.headers.get("access-control-allow-origin")).toBe(allowed);
    if (allowed) {
      expect(response.headers.get("access-control-allow-headers")).toBe(
        "Authorization, Content-Type, X-Device-Fingerprint",
      );
      expect(response.headers.get("access-control-expose-headers")).toBe("ETag");
    }
  });
});

describe("tokens", () => {
  it("rotates refresh tokens: each one refreshes once", async () => {
    const session = await (await post("/v1/dev/session", {})).json();
    expect(claimsOf(session.access_token).sub).toBe("aaaaaaaa-0000-4000-8000-000000000001");
    const first = await post("/v1/token/refresh", { refresh_token: session.refresh_token });
    const rotated = await first.json();
    expect(rotated.refresh_token).not.toBe(session.refresh_token);
    const again = await post("/v1/token/refresh", { refresh_token: session.refresh_token });
    expect([again.status, (await again.json()).error.code]).toEqual([401, "invalid_refresh_token"]);
    expect((await post("/v1/token/refresh", { refresh_token: rotated.refresh_token })).status).toBe(200);
  });

  it("refuses an access token signed with another secret", async () => {
    const other = await startFakeService({ ephemeral: true });
    try {
      const { access_token } = await (await fetch(other.urls.rest + "/v1/dev/session", { method: "POST" })).json();
      const quota = await fetch(fake.urls.rest + "/v1/invites/quota", {
        headers: { Authorization: `Bearer ${access_token}` },
      });
      expect(quota.status).toBe(401);
    } finally {
      await other.close();
    }
  });
});

describe("browser sign-in", () => {
  const start = async (email) => {
    const verifier = randomBytes(32).toString("hex");
    const challenge = createHash("sha256").update(verifier).digest("hex");
    const started = await post("/v1/oauth/discord/start", {
      client_redirect: "voram://oauth/callback",
      handoff_challenge: challenge,
      email,
    });
    const { auth_url } = await started.json();
    const consent = await fetch(auth_url, { redirect: "manual" });
    return { verifier, callback: new URL(consent.headers.get("location")) };
  };

  it("hands off to the account the e-mail names, once, only against the right verifier", async () => {
    const { callback } = await start("nyx@example.test");
    expect(callback.href).toMatch(/^voram:\/\/oauth\/callback\?handoff=/);
    const handoff_code = callback.searchParams.get("handoff");
    const wrong = await post("/v1/oauth/handoff", { handoff_code, handoff_verifier: "0".repeat(64) });
    expect((await wrong.json()).error.code).toBe("invalid_handoff_verifier");

    const { verifier: v2, callback: c2 } = await start("nyx@example.test");
    const tokens = await (
      await post("/v1/oauth/handoff", {
        handoff_code: c2.searchParams.get("handoff"),
        handoff_verifier: v2,
        device_type: "desktop",
      })
    ).json();
    expect(claimsOf(tokens.access_token).sub).toBe("aaaaaaaa-0000-4000-8000-000000000002");
    expect(tokens.device_id).toBeTruthy();
    const reused = await post("/v1/oauth/handoff", {
      handoff_code: c2.searchParams.get("handoff"),
      handoff_verifier: v2,
    });
    expect((await reused.json()).error.code).toBe("invalid_handoff");
  });
});

it("answers a malformed escape in a path parameter with the envelope, not an internal error", async () => {
  const response = await fetch(fake.urls.rest + "/v1/devices/%E0%A4%A", { method: "DELETE" });
  expect([response.status, (await response.json()).error.code]).toEqual([400, "invalid_path"]);
});

it("ends with one line naming a port that is taken when run as a program", async () => {
  const holder = createServer().listen(0, "127.0.0.1");
  await once(holder, "listening");
  const taken = holder.address().port;
  try {
    // The GraphQL port (4020 moved by the offset) is the one taken.
    const run = spawn(process.execPath, [
      fileURLToPath(new URL("./main.mjs", import.meta.url)),
      `--port-offset=${taken - 4020}`,
    ]);
    let said = "";
    run.stderr.on("data", (chunk) => (said += chunk));
    const [code] = await once(run, "exit");
    expect([code, said]).toEqual([
      1,
      `fake-service: port ${taken} is already in use (another run, or another program listening there)\n`,
    ]);
  } finally {
    holder.close();
  }
}, 30000);

describe("a world kept between runs", () => {
  const folder = mkdtempSync(join(tmpdir(), "fake-world-"));
  afterAll(() => rmSync(folder, { recursive: true, force: true }));

  it("goes on with the sessions, their tokens and what was done once started again from its file", async () => {
    const worldFile = join(folder, "world");
    const first = await startFakeService({ ephemeral: true, worldFile });
    const call = (service, path, body, token) =>
      fetch(service.urls.rest + path, {
        method: "POST",
        headers: { "Content-Type": "application/json", ...(token ? { Authorization: `Bearer ${token}` } : {}) },
        body: JSON.stringify(body),
      });
    let session;
    try {
      session = await (await call(first, "/v1/dev/session", {})).json();
      expect(
        (await call(first, "/v1/claim-code/redeem", { claim_code: "VORAM-BETA-0001" }, session.access_token)).status,
      ).toBe(200);
      first.save();
    } finally {
      await first.close();
    }
    const again = await startFakeService({ ephemeral: true, worldFile });
    try {
      const redeemed = await call(
        again,
        "/v1/claim-code/redeem",
        { claim_code: "VORAM-BETA-0001" },
        session.access_token,
      );
      expect([redeemed.status, (await redeemed.json()).error.code]).toEqual([409, "claim_code_already_redeemed"]);
      const refreshed = await call(again, "/v1/token/refresh", { refresh_token: session.refresh_token });
      expect(claimsOf((await refreshed.json()).access_token).sub).toBe(claimsOf(session.access_token).sub);
    } finally {
      await again.close();
    }
  });

  it("starts from the seeded world, saying so, when its file cannot be read", async () => {
    const worldFile = join(folder, "damaged");
    writeFileSync(worldFile, "not a saved world");
    const said = vi.spyOn(console, "error").mockImplementation(() => {});
    const service = await startFakeService({ ephemeral: true, worldFile });
    try {
      expect(said).toHaveBeenCalledWith(expect.stringContaining(`the saved world in ${worldFile} cannot be read`));
      const session = await (await fetch(service.urls.rest + "/v1/dev/session", { method: "POST" })).json();
      expect(claimsOf(session.access_token).sub).toBe("aaaaaaaa-0000-4000-8000-000000000001");
    } finally {
      said.mockRestore();
      await service.close();
    }
  });
});

it("moves every port by the offset", async () => {
  const moved = await startFakeService({ portOffset: 7000 });
  try {
    expect(moved.urls).toMatchObject({ rest: "http://localhost:11010", graphql: "http://localhost:11020" });
    expect((await fetch(moved.urls.rest + "/v1/availability")).status).toBe(200);
  } finally {
    await moved.close();
  }
});

describe("sign-up policy", () => {
  /** A browser sign-in up to the consent page's redirect; answers the callback's query. */
  async function consent(body) {
    const start = await post("/v1/oauth/steam/start", {
      client_redirect: "voram://oauth/callback",
      handoff_challenge: createHash("sha256").update(randomBytes(32).toString("hex")).digest("hex"),
      ...body,
    });
    const { auth_url } = await start.json();
    const page = await fetch(auth_url, { redirect: "manual" });
    return Object.fromEntries(new URL(page.headers.get("location")).searchParams);
  }

  it.each([
    ["no code", { email: "first@example.test" }, { error: "signup_invite_only" }],
    ["an unknown code", { email: "second@example.test", claim_code: "VORAM-NOPE" }, { error: "claim_code_not_found" }],
    [
      "a used code",
      { email: "third@example.test", claim_code: "VORAM-BETA-USED" },
      { error: "claim_code_already_used" },
    ],
    ["an existing account", { email: "ada@example.test" }, { handoff: expect.any(String) }],
  ])("refuses or admits a sign-up with %s while invite-only", async (_name, body, query) => {
    fake.world.store.availability.registration_mode = "invite_only";
    try {
      expect(await consent(body)).toEqual(query);
    } finally {
      fake.world.store.availability.registration_mode = "open";
    }
  });

  it("redeems the claim code of an admitted sign-up", async () => {
    fake.world.store.availability.registration_mode = "invite_only";
    try {
      expect(await consent({ email: "fourth@example.test", claim_code: "VORAM-BETA-0002" })).toHaveProperty("handoff");
      const newcomer = fake.world.store.users.find((u) => u.email === "fourth@example.test");
      expect(fake.world.store.claimCodes.get("VORAM-BETA-0002").redeemedBy).toBe(newcomer.id);
    } finally {
      fake.world.store.availability.registration_mode = "open";
    }
  });
});
