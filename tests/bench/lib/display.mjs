// The displays the benchmarks draw on, like a desktop session's: an Xvfb screen like the one
// scripts/test-env.sh starts, with a window manager. On a display without one, GTK asks the X
// server for a window manager at every frame it draws and waits for the answer, which the server
// gives only once it has drawn the frame before. Any animation then holds up the program's own
// work (a call from an animated page took about 50 ms rather than half of one), and no desktop user
// pays for that.
import { spawn } from "node:child_process";
import { once } from "node:events";

/**
 * Spawns `command` with its output on file descriptor `fd`; resolves a stop function (which
 * resolves once the child has ended) and that output as soon as `ready(output)` holds. The child
 * ends with this process at the latest.
 */
async function startUntil(command, args, env, ready, fd) {
  const stdio = ["ignore", "ignore", "ignore"];
  stdio[fd] = "pipe";
  const child = spawn(command, args, { env, stdio });
  const ended = once(child, "exit");
  const end = () => child.kill();
  process.on("exit", end);
  const stop = async () => {
    process.off("exit", end);
    end();
    await ended;
  };
  let output = "";
  for await (const chunk of child.stdio[fd]) {
    output += chunk;
    if (!ready(output)) continue;
    child.stdio[fd].destroy();
    child.unref();
    return { output, stop };
  }
  await stop();
  throw new Error(`${command} did not start`);
}

/** Starts a display of its own; resolves its DISPLAY value and a stop function that resolves once it has ended. */
export async function startDisplay() {
  const xvfb = await startUntil(
    "Xvfb",
    ["-displayfd", "3", "-noreset", "-screen", "0", "1920x1080x24", "-nolisten", "tcp"],
    process.env,
    (output) => output.includes("\n"),
    3,
  );
  const display = `:${xvfb.output.trim()}`;
  // openbox runs its start-up command once it manages the screen.
  const wm = await startUntil(
    "openbox",
    ["--sm-disable", "--startup", "echo managing"],
    { ...process.env, DISPLAY: display },
    (output) => output.includes("managing"),
    1,
  ).catch(async (error) => {
    await xvfb.stop();
    throw error;
  });
  return {
    display,
    stop: async () => {
      await wm.stop();
      await xvfb.stop();
    },
  };
}

/** Moves this benchmark to a display of its own, which ends with it. */
export async function useDesktopDisplay() {
  process.env.DISPLAY = (await startDisplay()).display;
}
