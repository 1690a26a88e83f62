// Deep links and the second launch in the real program: a later launch hands its arguments to
// the running instance over the single-instance socket and ends with code 0; a voram:// link
// reaches every window as "deep-link" and the main window takes the focus; anything else only
// focuses the main window; a process of another user is not listened to; a hand-over that stalls
// holds up no other.
import { test } from "node:test";
import assert from "node:assert/strict";
import { spawnSync } from "node:child_process";
import { chmodSync } from "node:fs";
import { connect } from "node:net";
import { join, dirname } from "node:path";
import { startProgram, secondLaunch, waitFor } from "./lib/driver.mjs";

// The main window (shown, so that it can take the focus) and a panel-labelled second window,
// both listening for "deep-link". Ends with the panel window focused.
async function setUp() {
  const program = await startProgram();
  const main = await program.windowHandle();
  assert.deepEqual(await program.invoke("plugin:window|show", {}), { ok: null });
  assert.equal(await program.listen("deep-link"), true);
  const panel = await program.newWindow();
  await program.switchTo(panel);
  await program.pageLoaded();
  const label = await program.execute("return window.__VORAM_WINDOW__.label");
  assert.match(label, /^panel-home__/);
  assert.equal(await program.listen("deep-link"), true);
  const instanceId = label.slice(label.indexOf("__") + 2);
  return { program, main, panel, instanceId };
}

async function focusPanel({ program, main, instanceId }) {
  await program.switchTo(main);
  assert.deepEqual(await program.invoke("focus_panel_window", { instanceId }), { ok: null });
  await waitFor(async () => (await program.invoke("plugin:window|is_focused", {})).ok === false, {
    what: "the panel window to take the focus",
  });
}

async function mainFocused(program, main) {
  await program.switchTo(main);
  return (await program.invoke("plugin:window|is_focused", {})).ok === true;
}

test("a second launch with a voram:// link reaches every window and focuses the main window", async () => {
  const setup = await setUp();
  const { program, main, panel } = setup;
  try {
    await focusPanel(setup);
    const url = "voram://oauth/callback?handoff=abc";
    const launch = await secondLaunch(program, [url]);
    assert.deepEqual(launch, { code: 0, signal: null, output: "" });
    for (const handle of [main, panel]) {
      await program.switchTo(handle);
      assert.deepEqual(await program.waitForReceived("deep-link"), [[url]]);
    }
    await waitFor(() => mainFocused(program, main), { what: "the main window to take the focus" });
    assert.equal(program.alive(), true);
  } finally {
    await program.close();
  }
});

test("a second launch with anything but one link of our scheme only focuses the main window", async () => {
  const setup = await setUp();
  const { program, main, panel } = setup;
  try {
    const launches = [
      [],
      ["voram://oauth/callback?handoff=a", "voram://oauth/callback?handoff=b"],
      ["https://voram.gg/oauth/callback?handoff=abc"],
      ["voram://oauth/callback?handoff=a|b"],
    ];
    for (const args of launches) {
      await focusPanel(setup);
      const launch = await secondLaunch(program, args);
      assert.deepEqual(launch, { code: 0, signal: null, output: "" }, JSON.stringify(args));
      await waitFor(() => mainFocused(program, main), { what: `the focus after ${JSON.stringify(args)}` });
    }
    // A link of ours goes out after anything the launches above might have sent: once it is in,
    // nothing else can still be on its way.
    const link = "voram://invite/last";
    assert.equal((await secondLaunch(program, [link])).code, 0);
    for (const handle of [main, panel]) {
      await program.switchTo(handle);
      assert.deepEqual(await program.waitForReceived("deep-link"), [[link]]);
    }
  } finally {
    await program.close();
  }
});

test(
  "a hand-over from another user's process is refused",
  { skip: process.getuid() !== 0 && "needs root to act as another user" },
  async () => {
    const program = await startProgram();
    try {
      assert.equal(await program.listen("deep-link"), true);
      const runtime = program.home.env.XDG_RUNTIME_DIR;
      const socket = join(runtime, "com.voram.desktop-siw.sock");
      // Open the way through the file modes, so that only the program's own peer check stands between.
      for (const folder of [dirname(runtime), runtime]) chmodSync(folder, 0o711);
      chmodSync(socket, 0o666);
      const client = `
      const net = require("node:net");
      const text = Buffer.from("/tmp|voram|voram://oauth/callback?handoff=stolen\\0");
      const header = Buffer.alloc(8);
      header.writeUInt32LE(1542, 0);
      header.writeUInt32LE(text.length, 4);
      const socket = net.connect(process.argv[1], () => socket.write(Buffer.concat([header, text])));
      let answer = "";
      socket.on("data", (d) => (answer += d.toString("hex")));
      socket.on("error", () => {});  // the refusal may come before the write
      socket.on("close", () => console.log("closed " + (answer || "without answer")));`;
      const run = spawnSync(
        "setpriv",
        ["--reuid=nobody", "--regid=nogroup", "--clear-groups", process.execPath, "-e", client, socket],
        {
          encoding: "utf8",
          timeout: 10000,
        },
      );
      assert.equal(run.status, 0, run.stderr);
      assert.equal(run.stdout.trim(), "closed without answer");
      // The program still serves its own user; its link is the first and only one to arrive.
      const launch = await secondLaunch(program, ["voram://invite/abc"]);
      assert.equal(launch.code, 0);
      assert.deepEqual(await program.waitForReceived("deep-link"), [["voram://invite/abc"]]);
    } finally {
      await program.close();
    }
  },
);

test("hand-over connections that stall hold up no second launch", async () => {
  const program = await startProgram();
  const stalled = [];
  try {
    assert.equal(await program.listen("deep-link"), true);
    const socket = join(program.home.env.XDG_RUNTIME_DIR, "com.voram.desktop-siw.sock");
    // Launches stuck after connecting: three send nothing, one stops inside its frame. Served one
    // after another, each held the next for its whole time-out: more than the launch's 15 s.
    const frameStart = Buffer.from([6, 6, 0, 0, 64, 0, 0, 0, ...Buffer.from("/half")]);
    for (const bytes of [null, null, null, frameStart]) {
      const connection = connect(socket);
      await new Promise((resolve, reject) => connection.once("connect", resolve).once("error", reject));
      if (bytes) connection.write(bytes);
      stalled.push(Object.assign(connection, { ended: false }));
      connection.on("close", () => (connection.ended = true));
    }
    const launch = await secondLaunch(program, ["voram://invite/abc"]);
    assert.deepEqual(launch, { code: 0, signal: null, output: "" });
    assert.deepEqual(await program.waitForReceived("deep-link"), [["voram://invite/abc"]]);
    // The running instance ends each stalled connection itself once its time is up.
    await waitFor(() => stalled.every((c) => c.ended), { what: "the stalled connections to be closed" });
    assert.equal(program.alive(), true);
  } finally {
    for (const connection of stalled) connection.destroy();
    await program.close();
  }
});
