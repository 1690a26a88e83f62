// The platform layer in the real program: the hidden main window served from the app protocol
// under its policy, IPC and events between windows, navigation kept on the app origin, local
// storage across launches, and the process ending with its last window.
import { test, after, before } from "node:test";
import assert from "node:assert/strict";
import { createServer } from "node:http";
import { spawnSync } from "node:child_process";
import { mkdtempSync, mkdirSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { startProgram, programPath, waitFor, sleep } from "./lib/driver.mjs";

let server;
let serverHits = [];
before(async () => {
  server = createServer((request, response) => {
    serverHits.push(request.url);
    response.end("<!doctype html><title>elsewhere</title>");
  });
  await new Promise((resolve) => server.listen(0, "127.0.0.1", resolve));
});
after(() => server.close());
const elsewhere = () => `http://127.0.0.1:${server.address().port}`;

test("the main window's page comes from the app protocol under the policy", async () => {
  const program = await startProgram();
  try {
    assert.deepEqual(await program.execute("return [location.href, window.__VORAM_WINDOW__.label]"), [
      "app://localhost/index.html",
      "main",
    ]);
    const policy = await program.executeAsync(`
      const done = arguments[arguments.length - 1];
      const violations = [];
      document.addEventListener("securitypolicyviolation", (e) => violations.push(e.violatedDirective));
      let evalResult;
      try { eval("1"); evalResult = "ran"; } catch (e) { evalResult = e.name; }
      const inline = document.createElement("script");
      inline.textContent = "window.__inlineRan = true";
      document.body.append(inline);
      setTimeout(() => done({ evalResult, inlineRan: !!window.__inlineRan, violations }), 200);`);
    assert.equal(policy.evalResult, "EvalError");
    assert.equal(policy.inlineRan, false);
    assert.ok(
      policy.violations.some((d) => d.startsWith("script-src")),
      JSON.stringify(policy.violations),
    );
    assert.equal(await program.execute("return window.isSecureContext"), true);
  } finally {
    await program.close();
  }
});

test("invoke resolves set_branded_cursor with null and rejects an unknown name", async () => {
  const program = await startProgram();
  try {
    assert.deepEqual(await program.invoke("set_branded_cursor", { enabled: true }), { ok: null });
    assert.deepEqual(await program.invoke("x", {}), { error: "Command x not found" });
    assert.deepEqual(await program.invoke("plugin:app|version", {}), { ok: "0.1.0-beta.7" });
    // A raw bytes body, and messages that are no call at all: rejected, and the program goes on.
    assert.deepEqual(
      await program.executeAsync(`
      const done = arguments[arguments.length - 1];
      window.__VORAM_IPC__.invoke("set_branded_cursor", new Uint8Array([1, 2])).then(done, (e) => done({ error: e }));`),
      {
        error:
          "invalid args `enabled` for command `set_branded_cursor`: command set_branded_cursor expected a value for key enabled but the IPC call used a bytes payload",
      },
    );
    // Messages that do not come through the IPC script carry no key: refused before they are read,
    // a well-formed call too. What the script sends malformed is read and rejected.
    const raw = await program.executeAsync(`
      const done = arguments[arguments.length - 1];
      const channel = window.webkit.messageHandlers.voram;
      const answer = (sent) => sent.then((r) => r.charAt(0) === "E" ? JSON.parse(r.slice(1)) : r, (e) => "thrown");
      const direct = [42, null, "not json", '{"cmd":"plugin:app|version","args":{}}'].map((m) => answer(channel.postMessage(m)));
      const scripted = [
        window.__VORAM_IPC__.invoke(7, {}),
        window.__VORAM_IPC__.invoke("x", { p: JSON.parse("[".repeat(500) + "]".repeat(500)) }),
      ].map((sent) => sent.then((r) => r, (e) => e));
      Promise.all([...direct, ...scripted]).then(done);`);
    assert.deepEqual(raw, [
      "malformed IPC message",
      "malformed IPC message",
      "IPC is not available to this page",
      "IPC is not available to this page",
      "malformed IPC message: no command name",
      "Command x not found",
    ]);
    assert.deepEqual(await program.invoke("set_branded_cursor", { enabled: false }), { ok: null });
  } finally {
    await program.close();
  }
});

test("an event emitted by one window reaches every window that listens", async () => {
  const program = await startProgram();
  try {
    const main = await program.windowHandle();
    assert.equal(await program.listen("e2e:ping"), true);
    const second = await program.newWindow();
    await program.switchTo(second);
    await program.pageLoaded();
    const label = await program.execute("return window.__VORAM_WINDOW__.label");
    assert.match(label, /^panel-home__/);
    assert.equal(await program.listen("e2e:ping"), true);
    assert.deepEqual(await program.invoke("plugin:event|emit", { event: "e2e:ping", payload: { from: label } }), {
      ok: null,
    });
    for (const handle of [second, main]) {
      await program.switchTo(handle);
      assert.deepEqual(await program.waitForReceived("e2e:ping"), [{ from: label }]);
    }
  } finally {
    await program.close();
  }
});

test("pages never leave the app origin; clicked links go to the desktop's handler", async () => {
  const program = await startProgram();
  try {
    serverHits = [];
    assert.deepEqual(await program.invoke("plugin:window|show", {}), { ok: null });
    await program.execute("location.href = arguments[0]", `${elsewhere()}/navigated`);
    await sleep(500);
    assert.equal(await program.execute("return location.href"), "app://localhost/index.html");
    assert.equal(await program.execute("return typeof window.__VORAM_IPC__"), "object");

    const click = async (href, target) => {
      await program.execute(
        // Above whatever the app shows (the intro, the sign-in screen).
        `const a = document.createElement("a"); a.id = "link"; a.href = arguments[0]; a.textContent = "link";
         a.style.cssText = "position: fixed; top: 0; left: 0; z-index: 2147483647";
         if (arguments[1]) a.target = arguments[1];
         document.getElementById("link")?.remove(); document.body.append(a);`,
        href,
        target,
      );
      const element = await program.session("POST", "/element", { using: "css selector", value: "#link" });
      await program.session("POST", `/element/${Object.values(element)[0]}/click`, {});
    };
    await click(`${elsewhere()}/clicked`);
    await click(`${elsewhere()}/new-window`, "_blank");
    await click("mailto:team@voram.gg", "_blank");
    const opened = await waitFor(() => program.openedUrls().length >= 3 && program.openedUrls(), {
      what: "the links to reach the desktop handler",
    });
    assert.deepEqual(
      opened.sort(),
      [`${elsewhere()}/clicked`, `${elsewhere()}/new-window`, "mailto:team@voram.gg"].sort(),
    );
    assert.deepEqual(serverHits, []);
    assert.equal(await program.execute("return location.href"), "app://localhost/index.html");
  } finally {
    await program.close();
  }
});

// Calls are for the top-level page only. A frame's page (a sandboxed one has an opaque origin) still
// reaches the message handler, but never the key that the page's IPC script puts on its messages.
test("a frame inside the app's page gets no IPC, whatever its origin", async () => {
  const program = await startProgram();
  try {
    assert.equal(await program.execute("return '__VORAM_IPC_KEY__' in window"), false);
    for (const sandboxed of [true, false]) {
      await program.session("POST", "/frame", { id: null });
      await program.execute(
        `const frame = document.createElement("iframe");
         frame.id = arguments[0] ? "sandboxed" : "plain";
         if (arguments[0]) frame.setAttribute("sandbox", "allow-scripts");
         frame.src = "app://localhost/index.html";
         document.body.append(frame);`,
        sandboxed,
      );
      const frame = await program.session("POST", "/element", {
        using: "css selector",
        value: sandboxed ? "#sandboxed" : "#plain",
      });
      await program.session("POST", "/frame", { id: frame });
      await waitFor(() => program.execute("return document.readyState === 'complete'"), { what: "the frame to load" });
      const answer = await program.executeAsync(`
        const done = arguments[arguments.length - 1];
        window.webkit.messageHandlers.voram.postMessage(JSON.stringify({ cmd: "plugin:app|version", args: {} }))
          .then((reply) => done(reply), (error) => done(String(error)));`);
      assert.equal(answer, 'E"IPC is not available to this page"', sandboxed ? "sandboxed frame" : "frame");
      assert.equal(await program.execute("return '__VORAM_IPC__' in window || '__VORAM_IPC_KEY__' in window"), false);
    }
    await program.session("POST", "/frame", { id: null });
    assert.deepEqual(await program.invoke("plugin:app|version", {}), { ok: "0.1.0-beta.7" });
  } finally {
    await program.close();
  }
});

test("local storage survives a restart, and closing the last window ends the process", async () => {
  const first = await startProgram();
  await first.execute("localStorage.setItem('voram:e2e', 'kept')");
  // Later, so that WebDriver has its answer before the window goes.
  await first.execute("setTimeout(() => window.__VORAM_IPC__.invoke('plugin:window|close', {}), 100)");
  await waitFor(() => !first.alive(), { what: "the program to end" });
  await first.close({ keepHome: true });

  const second = await startProgram({ home: first.home });
  try {
    assert.equal(await second.execute("return localStorage.getItem('voram:e2e')"), "kept");
  } finally {
    await second.close();
  }
});

test("an application that cannot be built ends with code 101 and one line on standard error", () => {
  const home = mkdtempSync(join(tmpdir(), "voram-e2e-"));
  try {
    const env = {
      ...process.env,
      HOME: home,
      XDG_DATA_HOME: join(home, "data"),
      XDG_CACHE_HOME: join(home, "cache"),
      XDG_CONFIG_HOME: join(home, "config"),
      XDG_RUNTIME_DIR: join(home, "run"),
      GDK_BACKEND: "x11",
    };
    mkdirSync(env.XDG_RUNTIME_DIR, { mode: 0o700 });
    // No display to open: building the application fails before any window exists.
    delete env.DISPLAY;
    delete env.WAYLAND_DISPLAY;
    const run = spawnSync(programPath, [], { env, encoding: "utf8", timeout: 30000 });
    assert.equal(run.status, 101, run.stderr);
    assert.match(run.stderr, /^failed to build the application: [^\n]+\n$/);
  } finally {
    rmSync(home, { recursive: true, force: true });
  }
});
