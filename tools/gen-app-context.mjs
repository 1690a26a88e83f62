#!/usr/bin/env node
// Turns the configuration document, the capability documents, the permission manifests and the
// package manifest into C++ constants: the application context without its embedded files. The
// capability is resolved here, once, into the access table the platform layer checks calls against.
//
//   node tools/gen-app-context.mjs --config FILE --capabilities DIR --permissions DIR
//        --package FILE --out FILE [--setting NAME=URL ...]
//
// A build setting naming a service origin must be admitted by the policy's connect-src, or the
// program could not reach it: the build stops instead.
import { existsSync, mkdirSync, readFileSync, readdirSync, writeFileSync } from "node:fs";
import { dirname, join } from "node:path";
import { parseArgs } from "node:util";

const readJson = (file) => JSON.parse(readFileSync(file, "utf8"));

class ConfigError extends Error {}
const fail = (message) => {
  throw new ConfigError(message);
};

// ---- window record -------------------------------------------------------------------------

// Configuration key -> [C++ member, kind]. Members absent from the document keep the framework
// defaults written in platform/webview/app_context.h.
const WINDOW_KEYS = {
  label: ["label", "string"],
  url: ["url", "string"],
  title: ["title", "string"],
  width: ["width", "number"],
  height: ["height", "number"],
  minWidth: ["min_width", "number"],
  minHeight: ["min_height", "number"],
  maxWidth: ["max_width", "number"],
  maxHeight: ["max_height", "number"],
  x: ["x", "number"],
  y: ["y", "number"],
  center: ["center", "boolean"],
  transparent: ["transparent", "boolean"],
  visible: ["visible", "boolean"],
  decorations: ["decorations", "boolean"],
  shadow: ["shadow", "boolean"],
  resizable: ["resizable", "boolean"],
  maximizable: ["maximizable", "boolean"],
  minimizable: ["minimizable", "boolean"],
  closable: ["closable", "boolean"],
  focus: ["focus", "boolean"],
  focusable: ["focusable", "boolean"],
  fullscreen: ["fullscreen", "boolean"],
  maximized: ["maximized", "boolean"],
  alwaysOnTop: ["always_on_top", "boolean"],
  alwaysOnBottom: ["always_on_bottom", "boolean"],
  visibleOnAllWorkspaces: ["visible_on_all_workspaces", "boolean"],
  contentProtected: ["content_protected", "boolean"],
  skipTaskbar: ["skip_taskbar", "boolean"],
  dragDropEnabled: ["drag_drop_enabled", "boolean"],
  zoomHotkeysEnabled: ["zoom_hotkeys_enabled", "boolean"],
  incognito: ["incognito", "boolean"],
  useHttpsScheme: ["use_https_scheme", "boolean"],
  browserExtensionsEnabled: ["browser_extensions_enabled", "boolean"],
  acceptFirstMouse: ["accept_first_mouse", "boolean"],
  javascriptDisabled: ["javascript_disabled", "boolean"],
  hiddenTitle: ["hidden_title", "boolean"],
  titleBarStyle: ["title_bar_style", "string"],
  backgroundColor: ["background_color", "string"],
  theme: ["theme", "string"],
  userAgent: ["user_agent", "string"],
  proxyUrl: ["proxy_url", "string"],
  parent: ["parent", "string"],
  dataDirectory: ["data_directory", "string"],
  devtools: ["devtools", "boolean"],
  backgroundThrottling: ["background_throttling", "boolean"],
};

const cString = (text) => JSON.stringify(text);
const cNumber = (n) => (Number.isInteger(n) ? `${n}.0` : `${n}`);

function windowAssignments(window) {
  const lines = [];
  for (const [key, value] of Object.entries(window)) {
    const spec = WINDOW_KEYS[key];
    if (!spec) fail(`window "${window.label}": unknown key "${key}"`);
    const [member, kind] = spec;
    if (typeof value !== kind) fail(`window "${window.label}": "${key}" must be a ${kind}`);
    const literal = kind === "string" ? cString(value) : kind === "number" ? cNumber(value) : String(value);
    lines.push(`  w.${member} = ${literal};`);
  }
  return lines;
}

// ---- identity and package ------------------------------------------------------------------

export function parseSemver(text) {
  const m =
    /^(0|[1-9]\d*)\.(0|[1-9]\d*)\.(0|[1-9]\d*)(?:-([0-9A-Za-z-]+(?:\.[0-9A-Za-z-]+)*))?(?:\+[0-9A-Za-z.-]+)?$/.exec(
      text,
    );
  if (!m) fail(`"${text}" is not a semantic version`);
  return { major: m[1], minor: m[2], patch: m[3], pre: m[4] ?? "" };
}

// ---- access table --------------------------------------------------------------------------

function loadManifests(dir) {
  const byId = new Map();
  for (const file of readdirSync(dir)
    .filter((f) => f.endsWith(".json"))
    .sort()) {
    const m = readJson(join(dir, file));
    if (byId.has(m.identifier)) fail(`permission manifest "${m.identifier}" is defined twice`);
    byId.set(m.identifier, m);
  }
  return byId;
}

const commandPermission = (command) => `allow-${command.replaceAll("_", "-")}`;

/**
 * Expands one permission identifier ("core:default", "core:window:allow-set-size",
 * "opener:default") into the commands and URL scope patterns it grants.
 */
function expand(manifests, id, seen = new Set()) {
  if (seen.has(id)) fail(`permission "${id}" includes itself`);
  seen.add(id);
  const cut = id.lastIndexOf(":");
  const manifest = manifests.get(id.slice(0, cut));
  const name = id.slice(cut + 1);
  if (cut < 0 || !manifest) fail(`unknown permission "${id}"`);
  const grants = { commands: [], urls: [] };
  const set = manifest.sets?.[name];
  if (set) {
    for (const member of set) {
      const inner = expand(
        manifests,
        member.includes(":") ? member : `${manifest.identifier}:${member}`,
        new Set(seen),
      );
      grants.commands.push(...inner.commands);
      grants.urls.push(...inner.urls);
    }
    return grants;
  }
  const scope = manifest.scopes?.[name];
  if (scope) {
    grants.urls.push(...scope.url);
    return grants;
  }
  const command = (manifest.commands ?? []).find((c) => commandPermission(c) === name);
  if (!command) fail(`unknown permission "${id}"`);
  grants.commands.push(`plugin:${manifest.module}|${command}`);
  return grants;
}

/** The resolved table: command -> entries, one per capability permission that grants it. */
export function resolveAccess(manifests, capabilities) {
  const table = new Map();
  const urls = [];
  for (const cap of capabilities) {
    if (!Array.isArray(cap.windows) || cap.windows.length === 0) fail(`capability "${cap.identifier}" names no window`);
    const local = cap.local !== false;
    for (const permission of cap.permissions) {
      const grants = expand(manifests, permission);
      for (const command of new Set(grants.commands)) {
        const key = `${command}\u0000${local ? 1 : 0}`;
        if (!table.has(key)) table.set(key, { command, local, entries: [] });
        table.get(key).entries.push({ permission, windows: cap.windows });
      }
      for (const url of grants.urls) if (!urls.includes(url)) urls.push(url);
    }
  }
  const byBytes = (a, b) => Buffer.compare(Buffer.from(a), Buffer.from(b));
  const commands = [...table.values()].sort(
    (a, b) => byBytes(a.command, b.command) || Number(a.local) - Number(b.local),
  );
  return { commands, urls };
}

// ---- policy and settings -------------------------------------------------------------------

function directiveSources(policy, name) {
  for (const d of policy.split(";")) {
    const [head, ...sources] = d.trim().split(/\s+/);
    if (head === name) return sources;
  }
  return [];
}

const SETTING_SCHEMES = {
  API_BASE_URL: "https:",
  RIG_URL: "https:",
  WS_URL: "wss:",
  VOICE_URL: "wss:",
  GATE_DEV_URL: "https:",
};

export function checkSettings(policy, settings) {
  const connect = directiveSources(policy, "connect-src");
  for (const [name, value] of Object.entries(settings)) {
    if (!value || !(name in SETTING_SCHEMES)) continue;
    let url;
    try {
      url = new URL(value);
    } catch {
      fail(`build setting ${name} is not a URL: "${value}"`);
    }
    if (!connect.includes(url.origin) && !connect.includes(`${url.protocol}//${url.host}`))
      fail(`build setting ${name} (${url.origin}) is not admitted by the policy's connect-src`);
  }
}

/**
 * Development builds load pictures and videos from the service's loopback origins (the fake
 * service makes them); release builds keep the configured policy as it stands.
 */
export function withMediaOrigins(policy, origins) {
  if (origins.length === 0) return policy;
  const added = origins.map((o) => new URL(o).origin);
  return policy
    .split(";")
    .map((d) => {
      const [head] = d.trim().split(/\s+/);
      return head === "img-src" || head === "media-src" ? `${d.trimEnd()} ${added.join(" ")}` : d;
    })
    .join(";");
}

// ---- default window icon -------------------------------------------------------------------

/** A 32x32 RGBA mark: a dark rounded square with a light "V", drawn with 4x4 supersampling. */
export function defaultWindowIcon() {
  const side = 32;
  const pixels = Buffer.alloc(side * side * 4);
  const inRoundedSquare = (x, y) => {
    const r = 7;
    const cx = Math.min(Math.max(x, r), side - r);
    const cy = Math.min(Math.max(y, r), side - r);
    return (x - cx) ** 2 + (y - cy) ** 2 <= r * r;
  };
  const distanceToSegment = (px, py, ax, ay, bx, by) => {
    const t = Math.max(
      0,
      Math.min(1, ((px - ax) * (bx - ax) + (py - ay) * (by - ay)) / ((bx - ax) ** 2 + (by - ay) ** 2)),
    );
    return Math.hypot(px - (ax + t * (bx - ax)), py - (ay + t * (by - ay)));
  };
  const inV = (x, y) => Math.min(distanceToSegment(x, y, 9, 9, 16, 24), distanceToSegment(x, y, 23, 9, 16, 24)) <= 2.2;
  const background = [16, 16, 20];
  const mark = [236, 236, 244];
  for (let y = 0; y < side; y++) {
    for (let x = 0; x < side; x++) {
      let cover = 0;
      let ink = 0;
      for (let sy = 0; sy < 4; sy++) {
        for (let sx = 0; sx < 4; sx++) {
          const px = x + (sx + 0.5) / 4;
          const py = y + (sy + 0.5) / 4;
          if (!inRoundedSquare(px, py)) continue;
          cover++;
          if (inV(px, py)) ink++;
        }
      }
      const at = (y * side + x) * 4;
      for (let c = 0; c < 3; c++)
        pixels[at + c] = cover ? Math.round((background[c] * (cover - ink) + mark[c] * ink) / cover) : 0;
      pixels[at + 3] = Math.round((cover / 16) * 255);
    }
  }
  return pixels;
}

// ---- output --------------------------------------------------------------------------------

const viewArray = (name, items) =>
  `constexpr std::string_view ${name}[] = {${["", ...items].map(cString).join(", ")}};`;

export function generate({ config, capabilities, manifests, pkg, settings, mediaOrigins = [] }) {
  const windows = config.app?.windows ?? [];
  if (windows.length !== 1 || windows[0].label !== "main")
    fail('the configuration must declare exactly the window "main"');
  const configured = config.app?.security?.csp;
  if (typeof configured !== "string" || !configured) fail("the configuration has no content-security policy");
  checkSettings(configured, settings);
  const policy = withMediaOrigins(configured, mediaOrigins);
  new URL(config.build.devUrl); // fails the build, not the program
  const semver = parseSemver(pkg.version);
  if (pkg.version !== config.version) fail(`package version ${pkg.version} differs from ${config.version}`);

  const access = resolveAccess(manifests, capabilities);
  const icon = defaultWindowIcon();
  const out = [];
  out.push("// Generated by tools/gen-app-context.mjs from config/. Do not edit.");
  out.push('#include "lib/app_config.h"', "", "namespace voram::config {", "namespace {", "");
  out.push(viewArray("kBundleIcons", config.bundle?.icon ?? []));
  out.push(viewArray("kDeepLinkSchemes", config.plugins?.["deep-link"]?.desktop?.schemes ?? []));
  out.push(viewArray("kOpenerUrlScope", access.urls));

  const windowLists = new Map();
  access.commands.forEach((c) =>
    c.entries.forEach((e) => {
      const key = JSON.stringify(e.windows);
      if (!windowLists.has(key)) {
        const name = `kWindows${windowLists.size}`;
        windowLists.set(key, name);
        out.push(viewArray(name, e.windows));
      }
    }),
  );
  const entryNames = [];
  access.commands.forEach((c, i) => {
    const rows = c.entries.map(
      (e) => `{${cString(e.permission)}, std::span(${windowLists.get(JSON.stringify(e.windows))}).subspan(1)}`,
    );
    out.push(`constexpr platform::AccessEntry kEntries${i}[] = {${rows.join(", ")}};`);
    entryNames.push(`    {${cString(c.command)}, ${c.local}, kEntries${i}},`);
  });
  out.push("constexpr platform::CommandAccess kCommands[] = {", ...entryNames, "};", "");

  const iconRows = [];
  for (let i = 0; i < icon.length; i += 32) iconRows.push(Array.from(icon.subarray(i, i + 32)).join(","));
  out.push(`constexpr platform::WindowIcon kWindowIcon = {{\n${iconRows.join(",\n")}}};`, "");
  out.push("}  // namespace", "");
  out.push("platform::AccessTable access_table() {");
  out.push("  return {kCommands, std::span(kOpenerUrlScope).subspan(1)};", "}", "");

  out.push("platform::AppContext configured_context() {");
  out.push("  platform::AppContext c{};");
  out.push(`  c.product_name = ${cString(config.productName)};`);
  out.push(`  c.version = ${cString(config.version)};`);
  out.push(`  c.identifier = ${cString(config.identifier)};`);
  out.push("  platform::WindowConfig w;", ...windowAssignments(windows[0]), "  c.main_window = w;");
  out.push(`  c.content_security_policy = ${cString(policy)};`);
  out.push(`  c.dev_url = ${cString(config.build.devUrl)};`);
  out.push(`  c.dist_dir = ${cString(config.build.frontendDist)};`);
  out.push("  c.bundle_icons = std::span(kBundleIcons).subspan(1);");
  out.push("  c.deep_link_schemes = std::span(kDeepLinkSchemes).subspan(1);");
  out.push(
    `  c.package = {${cString(config.productName)}, ${cString(pkg.version)}, ` +
      `{${semver.major}, ${semver.minor}, ${semver.patch}, ${cString(semver.pre)}}, ` +
      `${cString(pkg.author ?? "")}, ${cString(pkg.description ?? "")}, ${cString(pkg.name)}};`,
  );
  out.push("  c.access = access_table();");
  out.push("  c.default_window_icon = &kWindowIcon;");
  out.push("  return c;", "}", "", "}  // namespace voram::config", "");
  return { source: out.join("\n"), commands: access.commands.length };
}

function main() {
  const { values } = parseArgs({
    options: {
      config: { type: "string" },
      capabilities: { type: "string" },
      permissions: { type: "string" },
      package: { type: "string" },
      out: { type: "string" },
      setting: { type: "string", multiple: true, default: [] },
      "media-origin": { type: "string", multiple: true, default: [] },
    },
  });
  for (const k of ["config", "capabilities", "permissions", "package", "out"])
    if (!values[k]) {
      console.error(`gen-app-context: --${k} is required`);
      process.exit(2);
    }
  const settings = Object.fromEntries(
    values.setting.map((s) => {
      const at = s.indexOf("=");
      return [s.slice(0, at), s.slice(at + 1)];
    }),
  );
  try {
    const config = readJson(values.config);
    const capabilities = readdirSync(values.capabilities)
      .filter((f) => f.endsWith(".json"))
      .sort()
      .map((f) => readJson(join(values.capabilities, f)))
      .filter((cap) => (config.app?.security?.capabilities ?? []).includes(cap.identifier));
    const { source, commands } = generate({
      config,
      capabilities,
      manifests: loadManifests(values.permissions),
      pkg: readJson(values.package),
      settings,
      mediaOrigins: values["media-origin"],
    });
    mkdirSync(dirname(values.out), { recursive: true });
    if (!existsSync(values.out) || readFileSync(values.out, "utf8") !== source) writeFileSync(values.out, source);
    console.log(`application context: ${commands} allowed commands`);
  } catch (error) {
    if (!(error instanceof ConfigError)) throw error;
    console.error(`gen-app-context: ${error.message}`);
    process.exit(1);
  }
}

if (import.meta.url === `file://${process.argv[1]}`) main();
