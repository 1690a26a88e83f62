// @vitest-environment node
import { readFileSync, readdirSync } from "node:fs";
import { join } from "node:path";
import { describe, expect, it } from "vitest";
import { checkSettings, generate, parseSemver, resolveAccess, withMediaOrigins } from "./gen-app-context.mjs";

const readJson = (file) => JSON.parse(readFileSync(file, "utf8"));
const manifests = new Map(
  readdirSync("config/permissions").map((f) => {
    const m = readJson(join("config/permissions", f));
    return [m.identifier, m];
  }),
);
const config = readJson("config/voram.conf.json");
const capability = readJson("config/capabilities/default.json");

describe("build settings against the policy", () => {
  const policy = config.app.security.csp;
  it("accepts the development fallbacks and the production origins", () => {
    expect(() =>
      checkSettings(policy, {
        API_BASE_URL: "http://localhost:4010",
        RIG_URL: "https://api.voram.gg/",
        WS_URL: "wss://gateway.voram.gg",
        VOICE_URL: "wss://voice.voram.gg",
        GATE_DEV_URL: "https://gate.dev.voram.gg",
        UPDATE_BASE_URL: "https://anywhere.example/feed/",
      }),
    ).not.toThrow();
  });
  it.each([
    ["API_BASE_URL", "https://api.elsewhere.example", /API_BASE_URL .* not admitted/],
    ["WS_URL", "ws://localhost:9999", /WS_URL .* not admitted/],
    ["RIG_URL", "not a url", /RIG_URL is not a URL/],
  ])("stops the build for %s = %s", (name, value, message) => {
    expect(() => checkSettings(policy, { [name]: value })).toThrow(message);
  });
});

it("development builds add the service's loopback origin to pictures and media only", () => {
  const policy = "default-src 'self'; img-src 'self' data:; media-src 'self' https:; connect-src 'self'";
  expect(withMediaOrigins(policy, ["http://localhost:4010/v1"])).toBe(
    "default-src 'self'; img-src 'self' data: http://localhost:4010; media-src 'self' https: http://localhost:4010; connect-src 'self'",
  );
  expect(withMediaOrigins(policy, [])).toBe(policy);
});

describe("capability resolution", () => {
  it("grants each command once per granting permission", () => {
    const { commands, urls } = resolveAccess(manifests, [capability]);
    expect(commands).toHaveLength(104);
    const size = commands.find((c) => c.command === "plugin:window|current_monitor");
    expect(size?.entries.map((e) => e.permission)).toEqual(["core:default", "core:window:allow-current-monitor"]);
    expect(commands.some((c) => c.command === "plugin:window|set_title")).toBe(false);
    expect(urls).toEqual(["mailto:*", "tel:*", "http://*", "https://*"]);
  });
  it("refuses an unknown permission instead of dropping it", () => {
    const broken = { ...capability, permissions: ["core:window:allow-teleport"] };
    expect(() => resolveAccess(manifests, [broken])).toThrow(/unknown permission "core:window:allow-teleport"/);
  });
});

describe("configuration document", () => {
  const pkg = readJson("package.json");
  it("rejects an unknown window key and a version that is not semantic", () => {
    const window = { ...config.app.windows[0], widht: 10 };
    const typo = { ...config, app: { ...config.app, windows: [window] } };
    expect(() => generate({ config: typo, capabilities: [capability], manifests, pkg, settings: {} })).toThrow(
      /unknown key "widht"/,
    );
    expect(() => parseSemver("0.1")).toThrow(/not a semantic version/);
    expect(parseSemver("0.1.0-beta.7")).toEqual({ major: "0", minor: "1", patch: "0", pre: "beta.7" });
  });
});
