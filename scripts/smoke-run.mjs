// CI's smoke run of the README's run command: `bash scripts/run.sh` builds the run configuration
// and starts the program with the fake service. The program must come up (its web processes
// started and a second launch's hand-over answered), still be there after that, and end with
// status 0 when asked (SIGTERM), taking everything the command started with it, the fake service
// saving its world for the next run.
import { spawn } from "node:child_process";
import { mkdtempSync, readdirSync, readFileSync, readlinkSync, rmSync, existsSync } from "node:fs";
import { connect } from "node:net";
import { tmpdir } from "node:os";
import { dirname, join, resolve } from "node:path";
import { fileURLToPath } from "node:url";

const root = resolve(dirname(fileURLToPath(import.meta.url)), "..");
const programPath = join(root, "build/src/voram");
// A runtime folder of its own, so that another running copy of the program is not taken for this
// one, and a run state of its own, so that the smoke run starts from scratch and leaves nothing.
const runtime = mkdtempSync(join(tmpdir(), "voram-smoke-"));
const socketPath = join(runtime, "com.voram.desktop-siw.sock");
const state = join(runtime, "state");

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
async function waitFor(check, timeout, what) {
  for (const end = Date.now() + timeout; ; await sleep(50)) {
    const value = await check();
    if (value) return value;
    if (Date.now() > end) throw new Error(`timed out waiting for ${what}`);
  }
}

// pid -> { ppid, sid, state, comm, exe } of the processes in session `sid`.
function sessionProcesses(sid) {
  const found = new Map();
  for (const entry of readdirSync("/proc").filter((e) => /^\d+$/.test(e))) {
    try {
      const stat = readFileSync(`/proc/${entry}/stat`, "utf8");
      const comm = stat.slice(stat.indexOf("(") + 1, stat.lastIndexOf(")"));
      const [state, ppid, , session] = stat.slice(stat.lastIndexOf(")") + 2).split(" ");
      if (Number(session) !== sid || state === "Z") continue;
      let exe = null;
      try {
        exe = readlinkSync(`/proc/${entry}/exe`);
      } catch {
        // a kernel thread or a process ending right now
      }
      found.set(Number(entry), { ppid: Number(ppid), comm, exe });
    } catch {
      // ended meanwhile
    }
  }
  return found;
}

// A second launch's hand-over, as the program's single-instance socket expects it; resolves the answer byte.
function handOver() {
  const data = Buffer.from(`${root}|${programPath}\0`);
  const header = Buffer.alloc(8);
  header.writeUInt32LE(1542, 0);
  header.writeUInt32LE(data.length, 4);
  return new Promise((resolveAnswer, reject) => {
    const socket = connect(socketPath, () => socket.write(Buffer.concat([header, data])));
    socket.once("data", (answer) => {
      resolveAnswer(answer[0]);
      socket.end();
    });
    socket.once("error", reject);
    socket.once("close", () => reject(new Error("the hand-over went unanswered")));
  });
}

// The run command in a session of its own, so that everything it starts can be found.
const run = spawn("bash", ["scripts/run.sh"], {
  cwd: root,
  detached: true,
  stdio: ["ignore", "inherit", "inherit"],
  env: { ...process.env, XDG_RUNTIME_DIR: runtime, VORAM_RUN_STATE: state },
});
const ended = new Promise((r) => run.once("exit", (code, signal) => r({ code, signal })));
let exit = null;
ended.then((e) => (exit = e));
const fail = (message) => {
  console.error(`smoke run: FAILED: ${message}`);
  try {
    process.kill(-run.pid, "SIGKILL");
  } catch {
    // the session is gone
  }
  rmSync(runtime, { recursive: true, force: true });
  process.exit(1);
};

try {
  // The build comes first and takes as long as it takes; the program is found once it is started.
  const program = await waitFor(
    () => {
      if (exit) fail(`the run command ended before the program started: ${JSON.stringify(exit)}`);
      return [...sessionProcesses(run.pid)].find(([, p]) => p.exe === programPath)?.[0];
    },
    Infinity,
    "the program",
  );
  const started = Date.now();
  await waitFor(
    () => {
      if (exit) fail(`the run command ended while the program started: ${JSON.stringify(exit)}`);
      const children = [...sessionProcesses(run.pid).values()].filter((p) => p.ppid === program).map((p) => p.comm);
      return (
        children.some((c) => c.startsWith("WebKitWebProces")) &&
        children.some((c) => c.startsWith("WebKitNetworkPr")) &&
        existsSync(socketPath)
      );
    },
    60000,
    "the program's web processes and its single-instance socket",
  );
  if ((await handOver()) !== 1) fail("the hand-over of a second launch was not handled");
  if (exit || !sessionProcesses(run.pid).has(program)) fail("the program ended by itself");
  console.log(
    `smoke run: the program (pid ${program}) came up in ${Date.now() - started} ms and answered a second launch`,
  );

  const asked = Date.now();
  process.kill(program, "SIGTERM");
  const result = await Promise.race([ended, sleep(30000).then(() => null)]);
  if (!result) fail("the run command did not end within 30 s of the program being asked to end");
  if (result.code !== 0) fail(`the run command ended with ${JSON.stringify(result)}`);
  const left = await waitFor(() => sessionProcesses(run.pid).size === 0, 10000, "the run's processes to end").catch(
    () => fail(`processes left: ${JSON.stringify([...sessionProcesses(run.pid)])}`),
  );
  if (left)
    console.log(
      `smoke run: asked to end, the run command ended with status 0 in ${Date.now() - asked} ms, nothing left`,
    );
  // The next run goes on from the world the fake saved as it ended.
  if (!existsSync(join(state, "fake-service.world"))) fail("the fake service did not save its world for the next run");
} catch (error) {
  fail(error.message);
}
rmSync(runtime, { recursive: true, force: true });
