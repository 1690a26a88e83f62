// End-to-end helper: a second launch of the real program, as the desktop starts it for a link.
//
//   import { secondLaunch } from "./lib/launch.mjs";
//   const { code, output } = await secondLaunch(program, ["voram://oauth/callback?handoff=..."]);
//
// It runs with the running instance's folders, hands its arguments over and ends; resolves its exit.
import { spawn } from "node:child_process";
import { programPath } from "./driver.mjs";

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

