// The global style sheet's reactions to the root classes and data attributes, in a real browser:
// the web app is built into a temporary folder, served on loopback and loaded in Debian's chromium.
import { after, before, describe, it } from "node:test";
import assert from "node:assert/strict";
import { createServer } from "node:http";
import { mkdtemp, readFile, rm } from "node:fs/promises";
import { tmpdir } from "node:os";
import { extname, join, normalize } from "node:path";
import { fileURLToPath } from "node:url";
import { build } from "vite";
import { chromium } from "playwright-core";

const repo = fileURLToPath(new URL("../..", import.meta.url));
const types = {
  ".html": "text/html",
  ".js": "text/javascript",
  ".css": "text/css",
  ".svg": "image/svg+xml",
  ".woff2": "font/woff2",
};

let scratch, server, context, page;

before(async () => {
  scratch = await mkdtemp(join(tmpdir(), "voram-root-classes-"));
  const dist = join(scratch, "dist");
  await build({
    configFile: join(repo, "vite.config.ts"),
    logLevel: "error",
    build: { outDir: dist, emptyOutDir: true },
  });
  server = createServer(async (req, res) => {
    const path = normalize(decodeURIComponent(new URL(req.url, "http://x").pathname)).replace(/^(\.\.[/\\])+/, "");
    const file = join(dist, path === "/" ? "index.html" : path);
    try {
      const body = await readFile(file);
      res.writeHead(200, { "content-type": types[extname(file)] ?? "application/octet-stream" }).end(body);
    } catch {
      res.writeHead(404).end();
    }
  });
  await new Promise((resolve) => server.listen(0, "127.0.0.1", resolve));
  context = await chromium.launchPersistentContext(join(scratch, "profile"), {
    executablePath: "/usr/bin/chromium",
    headless: true,
    args: [
      "--no-sandbox",
      "--disable-gpu",
      "--disable-background-networking",
      "--disable-component-update",
      "--disable-sync",
      "--no-first-run",
    ],
  });
  page = context.pages()[0] ?? (await context.newPage());
  await page.goto(`http://127.0.0.1:${server.address().port}/`);
  await page.evaluate(() => {
    document.body.insertAdjacentHTML(
      "beforeend",
      `<style>.spin { animation: spin 1s linear infinite } .spin::before { content: ""; animation: pulse 1s infinite }</style>
       <div id="plain" class="spin">plain text</div>
       <button id="button">button</button>
       <input id="input" value="input text"><textarea id="textarea">area</textarea>
       <div id="editable" contenteditable>editable</div><div id="not-editable" contenteditable="false">fixed</div>
       <div id="selectable" data-selectable><span id="selectable-child">selectable text</span></div>
       <div id="live" data-live class="spin"><span id="live-child" class="spin">live</span></div>
       <div data-cursor-sprite="busy"><span id="sprite" class="spin"></span></div>`,
    );
  });
});

after(async () => {
  await context?.close();
  server?.close();
  if (scratch) await rm(scratch, { recursive: true, force: true });
});

/** Sets exactly these classes on the root element. */
const rootClasses = (...names) => page.evaluate((n) => (document.documentElement.className = n.join(" ")), names);
const style = (selector, property, pseudo = null) =>
  page.evaluate(
    ([s, p, ps]) =>
      getComputedStyle(s === ":root" ? document.documentElement : document.querySelector(s), ps).getPropertyValue(p),
    [selector, property, pseudo],
  );

/** The element's background as the sRGB bytes [r, g, b, a] a canvas paints from it. */
const background = (selector) =>
  page.evaluate((s) => {
    const element = s === ":root" ? document.documentElement : document.querySelector(s);
    const context = Object.assign(document.createElement("canvas"), { width: 1, height: 1 }).getContext("2d");
    context.fillStyle = getComputedStyle(element).backgroundColor;
    context.fillRect(0, 0, 1, 1);
    return [...context.getImageData(0, 0, 1, 1).data];
  }, selector);

describe("root classes", () => {
  it("paints the page background (16, 16, 20) and turns it transparent on the login canvas", async () => {
    await rootClasses();
    assert.deepEqual(await background(":root"), [16, 16, 20, 255]);
    assert.match(await style(":root", "font-family"), /^"?Inter"?,/);
    await rootClasses("login-canvas");
    assert.deepEqual(await background(":root"), [0, 0, 0, 0]);
    assert.deepEqual(await background("body"), [0, 0, 0, 0]);
    assert.match(await style("body", "font-family"), /^VoramSans,/);
  });

  it("hides the system cursor everywhere unless native-cursor is set", async () => {
    await rootClasses();
    for (const s of [":root", "#plain", "#button", "#input", "#editable"]) {
      assert.equal(await style(s, "cursor"), "none", s);
    }
    assert.equal(await style("#plain", "cursor", "::before"), "none");
    await rootClasses("native-cursor");
    assert.equal(await style("#button", "cursor"), "pointer");
    assert.equal(await style("#plain", "cursor"), "auto");
  });

  it("pauses animations while idle, except under data-live until the document is hidden", async () => {
    const states = () =>
      Promise.all([
        style("#plain", "animation-play-state"),
        style("#plain", "animation-play-state", "::before"),
        style("#live", "animation-play-state"),
        style("#live-child", "animation-play-state"),
        style("#live", "animation-play-state", "::before"),
      ]);
    await rootClasses();
    assert.deepEqual(await states(), ["running", "running", "running", "running", "running"]);
    await rootClasses("app-idle");
    assert.deepEqual(await states(), ["paused", "paused", "running", "running", "running"]);
    assert.equal(await page.evaluate(() => document.getElementById("plain").getAnimations()[0].playState), "paused");
    await rootClasses("app-idle", "app-hidden");
    assert.deepEqual(await states(), ["paused", "paused", "paused", "paused", "paused"]);
    await rootClasses("app-hidden");
    assert.deepEqual(await states(), ["running", "running", "running", "running", "running"]);
  });

  it("lets only inputs, editable and data-selectable text be selected", async () => {
    await rootClasses();
    const cases = [
      ["#plain", "none"],
      ["#button", "none"],
      ["#not-editable", "none"],
      ["#input", "text"],
      ["#textarea", "text"],
      ["#editable", "text"],
      ["#selectable", "text"],
      ["#selectable-child", "text"],
    ];
    for (const [s, expected] of cases) assert.equal(await style(s, "user-select"), expected, s);
    const selected = (id) =>
      page.evaluate((i) => {
        getSelection().selectAllChildren(document.getElementById(i));
        return getSelection().toString();
      }, id);
    assert.equal(await selected("plain"), "");
    assert.equal(await selected("selectable"), "selectable text");
  });

  it("stops the cursor sprites under reduced motion only", async () => {
    await page.emulateMedia({ reducedMotion: "no-preference" });
    assert.equal(await style("#sprite", "animation-name"), "spin");
    await page.emulateMedia({ reducedMotion: "reduce" });
    assert.equal(await style("#sprite", "animation-name"), "none");
    assert.equal(await style("#plain", "animation-name"), "spin");
  });

  it("loads the five font faces from their fixed paths", async () => {
    const loaded = await page.evaluate(async () => {
      const faces = [
        "400 1em VoramSans",
        "700 1em VoramSans",
        "900 1em VoramSans",
        "400 1em VoramDisplay",
        "300 1em Inter",
      ];
      return Promise.all(
        faces.map(async (f) => (await document.fonts.load(f)).map((face) => `${face.family} ${face.weight}`)),
      );
    });
    assert.deepEqual(loaded, [
      ["VoramSans 400"],
      ["VoramSans 700"],
      ["VoramSans 900"],
      ["VoramDisplay 400"],
      ["Inter 100 900"],
    ]);
  });

  it("writes the tokens as custom properties, --cursor-accent on the accent", async () => {
    await rootClasses();
    // Engines with lab() get the lab form; the hex form before it is the fallback.
    assert.equal(await style(":root", "--colors-bg"), "lab(4.78858% .602357 -2.2154)");
    assert.equal(await style(":root", "--cursor-accent"), await style(":root", "--colors-brand-primary"));
    // spacing.0.5: the dot is escaped in the sheet, the property itself is --spacing-0.5.
    assert.match(await style(":root", "--spacing-0.5"), /^0?\.125rem$/);
  });
});
