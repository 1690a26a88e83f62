// A stand-in for the web browser, registered by handlers.mjs for development runs and end-to-end
// tests: it opens what the program hands the desktop. A page of the fake service (on loopback) is
// requested as a browser would request it and its redirects are followed; where the page sends the
// browser to another scheme (the consent page's voram:// link back), that link goes to the desktop,
// which starts the program a second time with it. Any other address is only printed.
//
//   node tools/stand-in-browser/browser.mjs <address>
import { spawnSync } from "node:child_process";

const LOOPBACK = new Set(["localhost", "127.0.0.1", "[::1]"]);
const MAX_REDIRECTS = 10;
const say = (line) => console.log(`stand-in browser: ${line}`);

/** What the page said, briefly: the fake's error message, or the start of its text. */
async function gist(answer) {
  const text = await answer.text().catch(() => "");
  try {
    const message = JSON.parse(text)?.error?.message;
    if (typeof message === "string") return message;
  } catch {
    // not the fake's error envelope
  }
  return text.replace(/\s+/g, " ").trim().slice(0, 120);
}

async function open(address) {
  let url;
  try {
    url = new URL(address);
  } catch {
    say(`cannot open ${JSON.stringify(address)}: not an address`);
    return 1;
  }
  for (let redirects = 0; ; redirects++) {
    if (!/^https?:$/.test(url.protocol) || !LOOPBACK.has(url.hostname)) return say(`would open ${url.href}`);
    if (redirects > MAX_REDIRECTS) return say(`too many redirects at ${url.href}`);
    let answer;
    try {
      answer = await fetch(url, { redirect: "manual" });
    } catch {
      say(`${url.href} could not be reached`);
      return 1;
    }
    const location = answer.headers.get("location");
    if (answer.status < 300 || answer.status > 399 || !location) {
      const said = await gist(answer);
      return say(`would open ${url.href} (it answered ${answer.status}${said ? `: ${said}` : ""})`);
    }
    const next = new URL(location, url);
    if (/^https?:$/.test(next.protocol)) {
      url = next;
      continue;
    }
    // The query of a link back carries one-time codes: only where it goes is printed.
    say(`${url.origin}${url.pathname} sent the browser to ${next.protocol}//${next.host}${next.pathname}`);
    const desktop = spawnSync("gio", ["open", next.href], { stdio: "inherit" });
    return desktop.status === 0 ? 0 : 1;
  }
}

process.exitCode = (await open(process.argv[2] ?? "")) ?? 0;
