// End-to-end helper: the real program under WebKitWebDriver, over plain W3C WebDriver.
//
//   import { startProgram } from "./lib/driver.mjs";
//   const program = await startProgram();            // temporary HOME and XDG folders
//   try {
//     const title = await program.execute("return document.title");
//     const value = await program.executeAsync(
//       "const done = arguments[arguments.length - 1];" +
//       "window.__VORAM_IPC__.invoke('set_branded_cursor', {enabled: true}).then(done, done);");
//   } finally {
//     await program.close();
//   }
//
// Run it inside scripts/test-env.sh (display, session bus, keyring). startProgram options:
//   args       extra program arguments (after --automation)
//   env        extra environment variables for the program
//   home       reuse folders of an earlier run ({ keepHome: true } on close keeps them)
//   binary     another program than build-test/src/voram (or VORAM_BINARY)
//   waitForIpc false: do not wait for the page's IPC script (for programs without it)
//   desktop    "run": the desktop's handlers the run command registers (tools/stand-in-browser)
// Otherwise links the program hands to the desktop are recorded, not opened: program.openedUrls().
import { spawn } from "node:child_process";
import {
  mkdtempSync,
  mkdirSync,
  writeFileSync,
  readFileSync,
  readlinkSync,
  rmSync,
  existsSync,
  readdirSync,
} from "node:fs";
import { createServer } from "node:net";
import { tmpdir } from "node:os";
import { join, resolve, dirname } from "node:path";
import { fileURLToPath } from "node:url";
import { registerRunHandlers } from "../../../tools/stand-in-browser/handlers.mjs";

const root = resolve(dirname(fileURLToPath(import.meta.url)), "../../..");
export const programPath = process.env.VORAM_BINARY ?? join(root, "build-test/src/voram");

function freePort() {
  return new Promise((resolvePort, reject) => {
    const server = createServer();
    server.once("error", reject);
    server.listen(0, "127.0.0.1", () => {
      const { port } = server.address();
      server.close(() => resolvePort(port));
    });
  });
}

// Whether process `pid` itself listens on TCP `port` (another process may have taken the port
// between our choosing it and the driver binding it).
function listensOn(pid, port) {
  const hexPort = port.toString(16).toUpperCase().padStart(4, "0");
  const inodes = new Set();
  for (const table of ["/proc/net/tcp", "/proc/net/tcp6"]) {
    for (const line of readFileSync(table, "utf8").split("\n").slice(1)) {
      const fields = line.trim().split(/\s+/);
      if (fields[1]?.endsWith(`:${hexPort}`) && fields[3] === "0A") inodes.add(fields[9]);
    }
  }
  try {
    return readdirSync(`/proc/${pid}/fd`).some((fd) => {
      try {
        return inodes.has(/^socket:\[(\d+)\]$/.exec(readlinkSync(`/proc/${pid}/fd/${fd}`))?.[1]);
      } catch {
        return false;
      }
    });
  } catch {
    return false;
  }
}

export const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// Polls `check` until it returns a truthy value or `timeout` ms have passed, on the monotonic clock:
// the wall clock may be stepped forward meanwhile, which would end the wait early.
export async function waitFor(check, { timeout = 10000, interval = 100, what = "condition" } = {}) {
  const end = performance.now() + timeout;
  for (;;) {
    const value = await check();
    if (value) return value;
    if (performance.now() > end) throw new Error(`timed out waiting for ${what}`);
    await sleep(interval);
  }
}

// Temporary HOME and XDG folders, with a desktop handler for http, https, mailto and tel that
// only records the address it was given; or, with `desktop` "run", the handlers the run command
// registers (`program` for voram://, the stand-in browser for the rest).
function makeHome(desktop, program) {
  const home = mkdtempSync(join(tmpdir(), "voram-e2e-"));
  const dirs = {
    HOME: "home",
    XDG_DATA_HOME: "data",
    XDG_CONFIG_HOME: "config",
    XDG_CACHE_HOME: "cache",
    XDG_RUNTIME_DIR: "run",
  };
  const env = {};
  for (const [key, name] of Object.entries(dirs)) {
    env[key] = join(home, name);
    mkdirSync(env[key], { recursive: true, mode: 0o700 });
  }
  const log = join(home, "opened.txt");
  if (desktop === "run") {
    registerRunHandlers({ dataHome: env.XDG_DATA_HOME, configHome: env.XDG_CONFIG_HOME, program });
    return { home, env, log };
  }
  mkdirSync(join(env.XDG_DATA_HOME, "applications"), { recursive: true });
  const schemes = ["http", "https", "mailto", "tel"].map((s) => `x-scheme-handler/${s}`);
  writeFileSync(
    join(env.XDG_DATA_HOME, "applications", "voram-test-opener.desktop"),
    `[Desktop Entry]\nType=Application\nName=Recorder\nExec=sh -c 'printf "%%s\\\\n" "$1" >> ${log}' sh %u\nMimeType=${schemes.join(";")};\nNoDisplay=true\n`,
  );
  writeFileSync(
    join(env.XDG_CONFIG_HOME, "mimeapps.list"),
    `[Default Applications]\n${schemes.map((s) => `${s}=voram-test-opener.desktop`).join("\n")}\n`,
  );
  return { home, env, log };
}

// pid -> { ppid, environ } of every process but this one (environ null where it cannot be read).
function processTable() {
  const table = new Map();
  for (const entry of readdirSync("/proc")) {
    if (!/^\d+$/.test(entry) || Number(entry) === process.pid) continue;
    try {
      const stat = readFileSync(`/proc/${entry}/stat`, "utf8");
      let environ = null;
      try {
        environ = readFileSync(`/proc/${entry}/environ`, "utf8");
      } catch {
        // a process of another user, or one ending right now
      }
      table.set(Number(entry), { ppid: Number(stat.slice(stat.lastIndexOf(")") + 2).split(" ")[1]), environ });
    } catch {
      // the process ended meanwhile
    }
  }
  return table;
}

function childPids(pid) {
  return [...processTable()].filter(([, p]) => p.ppid === pid).map(([child]) => child);
}

// Every process of this run: the descendants of `roots`, and every process whose environment has
// this run's HOME: WebKit's web and network processes outlive the program for a moment and are
// re-parented when it ends, and the program may have started others (a desktop opener, a second
// instance).
function runProcesses(roots, home) {
  const table = processTable();
  const marker = `\0HOME=${home}\0`;
  const found = new Set(roots.filter((pid) => table.has(pid)));
  for (const [pid, p] of table) if (p.environ !== null && `\0${p.environ}`.includes(marker)) found.add(pid);
  for (let grew = true; grew;) {
    grew = false;
    for (const [pid, p] of table) {
      if (!found.has(pid) && found.has(p.ppid)) {
        found.add(pid);
        grew = true;
      }
    }
  }
  return [...found];
}

function processAlive(pid) {
  try {
    process.kill(pid, 0);
    const stat = readFileSync(`/proc/${pid}/stat`, "utf8");
    return stat.slice(stat.lastIndexOf(")") + 2)[0] !== "Z";
  } catch {
    return false;
  }
}

function signal(pid, name) {
  try {
    process.kill(pid, name);
  } catch {
    // already gone
  }
}

// Asks `pids` to end (SIGTERM), kills those still there after `grace` ms, and waits until all are gone.
async function endProcesses(pids, grace = 5000) {
  for (const pid of pids) signal(pid, "SIGTERM");
  const gone = () => pids.every((pid) => !processAlive(pid));
  await waitFor(gone, { timeout: grace, interval: 20 }).catch(() => {
    for (const pid of pids) if (processAlive(pid)) signal(pid, "SIGKILL");
    return waitFor(gone, { interval: 20, what: `processes ${pids.join(", ")} to end` });
  });
}

// Removes `path`; a file created while the tree is being walked fails that walk with ENOTEMPTY, and
// the next walk takes it too.
function removeTree(path) {
  for (let attempt = 1; ; attempt++) {
    try {
      return rmSync(path, { recursive: true, force: true });
    } catch (error) {
      if (error.code !== "ENOTEMPTY" || attempt === 10) throw error;
    }
  }
}

// A second launch of the real program with the running instance's folders (how the desktop hands
// over a voram:// link); resolves its exit.
export function secondLaunch(program, args) {
  return new Promise((resolve, reject) => {
    const child = spawn(programPath, args, {
      env: { ...process.env, ...program.home.env },
      stdio: ["ignore", "pipe", "pipe"],
    });
    let output = "";
    child.stdout.on("data", (chunk) => (output += chunk));
    child.stderr.on("data", (chunk) => (output += chunk));
    const timer = setTimeout(() => {
      child.kill("SIGKILL");
      reject(new Error(`the second launch did not end: ${output}`));
    }, 15000);
    child.on("exit", (code, signal) => {
      clearTimeout(timer);
      resolve({ code, signal, output });
    });
  });
}

class WebDriverError extends Error {}

// The runs not closed yet. Whatever ends this process (a failure outside a try, an uncaught
// error, the runner's timeout), their processes end with it.
const openRuns = new Set();
function killOpenRuns() {
  for (const run of openRuns) for (const pid of runProcesses([run.driver], run.home)) signal(pid, "SIGKILL");
}
process.once("exit", killOpenRuns);
for (const name of ["SIGINT", "SIGTERM"]) {
  process.once(name, () => {
    killOpenRuns();
    process.kill(process.pid, name);
  });
}

// WebKitWebDriver on a free port. The port is chosen before the driver binds it and another
// process may take it meanwhile: the driver then ends, or someone else listens there, and another
// port is tried.
async function startDriver(env) {
  for (let attempt = 1; ; attempt++) {
    const port = await freePort();
    const driver = spawn("WebKitWebDriver", [`--port=${port}`], { env, stdio: ["ignore", "pipe", "pipe"] });
    const log = { text: "" };
    // The program and what it starts (a stand-in browser, a second launch) write here too.
    driver.stdout.on("data", (chunk) => (log.text += chunk));
    driver.stderr.on("data", (chunk) => (log.text += chunk));
    driver.once("error", (error) => (log.text += `${error.message}\n`));
    const ended = () => driver.pid === undefined || !processAlive(driver.pid);
    await waitFor(() => ended() || listensOn(driver.pid, port), { interval: 20, what: "WebKitWebDriver to listen" });
    if (!ended()) return { driver, port, log };
    if (attempt === 5) throw new Error(`WebKitWebDriver did not start:\n${log.text}`);
  }
}

export async function startProgram({
  args = [],
  env = {},
  home,
  binary = programPath,
  waitForIpc = true,
  desktop,
} = {}) {
  const folders = home ?? makeHome(desktop, binary);
  const { driver, port, log } = await startDriver({ ...process.env, ...folders.env, ...env });
  const run = { driver: driver.pid, home: folders.env.HOME };
  openRuns.add(run);
  const base = `http://127.0.0.1:${port}`;

  async function request(method, path, body) {
    const response = await fetch(base + path, {
      method,
      headers: body === undefined ? {} : { "content-type": "application/json" },
      body: body === undefined ? undefined : JSON.stringify(body),
    });
    const json = await response.json();
    if (!response.ok) {
      throw new WebDriverError(`${method} ${path}: ${json.value?.error}: ${json.value?.message}`);
    }
    return json.value;
  }

  const program = {
    home: folders,
    driverLog: () => log.text,
    // The console lines of the program's pages so far, every window's, in order: "CONSOLE LOG …",
    // "CONSOLE ERROR …", "<source>:<line>:<column>: CONSOLE JS ERROR …" (test builds under automation).
    consoleLines: () => log.text.split("\n").filter((line) => /\bCONSOLE [A-Z]/.test(line)),
    request,
    sessionId: null,
    pid: null,
    async session(method, path, body) {
      return request(method, `/session/${this.sessionId}${path}`, body);
    },
    // Runs `script` (a function body) in the current window's page and returns its value.
    execute(script, ...params) {
      return this.session("POST", "/execute/sync", { script, args: params });
    },
    // As execute, for a body that calls its last argument with the result.
    executeAsync(script, ...params) {
      return this.session("POST", "/execute/async", { script, args: params });
    },
    // Runs a full collection of the current window's page's script objects (test builds); resolves
    // once it has run.
    collectGarbage() {
      return this.execute("window.__voramCollectGarbage();");
    },
    // Calls window.__VORAM_IPC__.invoke in the current window: { ok: value } or { error: text }.
    invoke(command, args) {
      return this.executeAsync(
        "const done = arguments[arguments.length - 1];" +
          "window.__VORAM_IPC__.invoke(arguments[0], arguments[1])" +
          ".then((value) => done({ ok: value }), (error) => done({ error: error }));",
        command,
        args,
      );
    },
    // Waits until the current window's page has loaded, its IPC script there (a start on a busy
    // two-core machine can take well over 10 s).
    pageLoaded() {
      return waitFor(() => this.execute("return document.readyState === 'complete' && !!window.__VORAM_IPC__"), {
        timeout: 30000,
        what: "the page to load",
      });
    },
    // Has the current window's page collect `event`'s payloads for `received`; resolves true.
    listen(event) {
      return this.executeAsync(
        "const [event, done] = arguments;" +
          "const payloads = ((window.__received ??= {})[event] = []);" +
          "window.__VORAM_IPC__.listen(event, (e) => payloads.push(e.payload));" +
          "window.__VORAM_IPC__.invoke('plugin:event|listen', { event }).then(() => done(true), done);",
        event,
      );
    },
    // The payloads of `event` the current window's page has collected since `listen`.
    received(event) {
      return this.execute("return window.__received[arguments[0]]", event);
    },
    // Waits until the current window's page has collected `event` at least once; resolves the payloads.
    waitForReceived(event, options) {
      return waitFor(() => this.received(event).then((payloads) => payloads.length > 0 && payloads), {
        what: `the event ${event}`,
        ...options,
      });
    },
    windowHandles() {
      return this.session("GET", "/window/handles");
    },
    windowHandle() {
      return this.session("GET", "/window");
    },
    async newWindow() {
      return (await this.session("POST", "/window/new", { type: "window" })).handle;
    },
    switchTo(handle) {
      return this.session("POST", "/window", { handle });
    },
    openedUrls() {
      return existsSync(folders.log) ? readFileSync(folders.log, "utf8").split("\n").filter(Boolean) : [];
    },
    alive() {
      return this.pid !== null && processAlive(this.pid);
    },
    // Ends the program and every process it started, waits for them, then removes the temporary
    // folders (unless kept, or given by the caller). What the program leaves behind gets `letFinish`
    // ms to end by itself first: WebKit's network process writes the page's storage once the
    // program has gone, an updater waits for the program to end.
    async close({ keepHome = false, letFinish = 10000 } = {}) {
      // Taken while the program still runs: once it ends, its children are re-parented.
      const started = runProcesses([driver.pid], folders.env.HOME);
      if (this.sessionId) await request("DELETE", `/session/${this.sessionId}`).catch(() => {});
      this.sessionId = null;
      // The program first, so that it ends as it would for a user (it writes its state on the way out).
      if (this.pid) await endProcesses([this.pid]);
      await endProcesses([driver.pid]);
      const left = () => runProcesses(started, folders.env.HOME).filter(processAlive);
      await waitFor(() => left().length === 0, { timeout: letFinish, interval: 20 }).catch(() => {});
      for (let pids; (pids = left()).length > 0;) await endProcesses(pids);
      openRuns.delete(run);
      if (!keepHome && !home) removeTree(folders.home);
    },
  };

  try {
    await waitFor(
      () =>
        request("GET", "/status").then(
          (s) => s.ready,
          () => false,
        ),
      {
        what: "WebKitWebDriver to start",
      },
    );
    const session = await request("POST", "/session", {
      capabilities: {
        alwaysMatch: {
          "webkitgtk:browserOptions": { binary, args: ["--automation", ...args] },
        },
      },
    });
    program.sessionId = session.sessionId;
    program.pid = childPids(driver.pid)[0] ?? null;
    // The page has loaded once its IPC script is there.
    if (waitForIpc) await program.pageLoaded();
  } catch (error) {
    await program.close();
    throw new Error(`${error.message}\n${log.text}`);
  }
  return program;
}
