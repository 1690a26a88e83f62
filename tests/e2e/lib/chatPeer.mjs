// A second user who talks to the program through the fake service's gateway: signed in with a
// test session, identified on its own socket, sending commands and recording the events it hears.
import { createRequire } from "node:module";
import { waitFor } from "./driver.mjs";

const { WebSocket } = createRequire(import.meta.url)("ws");

/** Connects as `userId`; `urls` are the fake service's (rest and gateway). */
export async function chatPeer(urls, userId) {
  const response = await fetch(`${urls.rest}/__test/session`, {
    method: "POST",
    headers: { "Content-Type": "application/json" },
    body: JSON.stringify({ user_id: userId }),
  });
  if (!response.ok) throw new Error(`no session for ${userId}: ${response.status}`);
  const { access_token: token } = await response.json();

  const ws = new WebSocket(`${urls.gateway}/ws?encoding=json&compress=none`);
  const events = [];
  const pending = [];
  let identified = false;
  ws.on("message", (data) => {
    const frame = JSON.parse(data.toString());
    if (frame.op === 4) identified = true;
    else if (frame.op === 0) events.push({ t: frame.t, d: frame.d });
    else if (frame.op === 7) pending.shift()?.(frame.d);
  });
  await new Promise((resolve, reject) => {
    ws.once("open", resolve);
    ws.once("error", reject);
  });
  ws.send(JSON.stringify({ op: 2, d: { token } }));
  await waitFor(() => identified, { what: `${userId} identified` });

  return {
    userId,
    events,
    /** Sends a command and answers with its acknowledgement; a refusal throws its text. */
    command(name, d = {}) {
      return new Promise((resolve, reject) => {
        pending.push((reply) =>
          reply && typeof reply.error === "string" ? reject(new Error(reply.error)) : resolve(reply),
        );
        ws.send(JSON.stringify({ op: 6, t: name, d }));
      });
    },
    say(conversationId, content) {
      return this.command("SEND_MESSAGE", { conversation_id: conversationId, content, attachments: [], mentions: [] });
    },
    /** The first recorded event of that name that `match` accepts, waited for. */
    async event(name, match = () => true, timeout = 10000) {
      let found;
      await waitFor(() => (found = events.find((e) => e.t === name && match(e.d))), {
        what: `${userId} hears ${name}`,
        timeout,
      });
      return found.d;
    },
    close() {
      ws.terminate();
    },
  };
}

/** Steers the fake's gateway with one test action ({action, ...}); answers its JSON, if any. */
export async function gatewayControl(urls, body) {
  const response = await fetch(`${urls.rest}/__test/gateway`, {
    method: "POST",
    headers: { "Content-Type": "application/json" },
    body: JSON.stringify(body),
  });
  if (!response.ok) throw new Error(`gateway control ${body.action}: ${response.status}`);
  return response.status === 204 ? null : response.json().catch(() => null);
}
