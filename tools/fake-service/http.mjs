// Shared HTTP plumbing of the fake service: loopback listeners, CORS for the app's origins, JSON
// in and out, the error envelope, and a tiny router the modules register their routes with.
import http from "node:http";

// The app's own origin in the shell, and the Vite development server.
const DEFAULT_ALLOWED_ORIGINS = ["app://localhost", "http://localhost:1420", "http://127.0.0.1:1420"];

export function allowedOrigins() {
  const extra = (process.env.FAKE_SERVICE_ALLOWED_ORIGINS ?? "")
    .split(",")
    .map((o) => o.trim())
    .filter(Boolean);
  return new Set([...DEFAULT_ALLOWED_ORIGINS, ...extra]);
}

/** Adds the CORS headers for an allowed origin; answers a preflight itself. Returns true when done. */
export function handleCors(req, res, origins) {
  const origin = req.headers.origin;
  if (origin && origins.has(origin)) {
    res.setHeader("Access-Control-Allow-Origin", origin);
    res.setHeader("Vary", "Origin");
    res.setHeader("Access-Control-Allow-Headers", "Authorization, Content-Type, X-Device-Fingerprint");
    res.setHeader("Access-Control-Allow-Methods", "GET, POST, PUT, DELETE, OPTIONS");
    res.setHeader("Access-Control-Expose-Headers", "ETag");
    res.setHeader("Access-Control-Max-Age", "600");
  }
  if (req.method === "OPTIONS") {
    res.writeHead(204).end();
    return true;
  }
  return false;
}

export function sendJson(res, status, value, headers = {}) {
  const text = JSON.stringify(value);
  res.writeHead(status, { "Content-Type": "application/json", "Content-Length": Buffer.byteLength(text), ...headers });
  res.end(text);
}

function sendNoContent(res) {
  res.writeHead(204).end();
}

/** The service's error envelope. */
function sendError(res, status, code, message) {
  sendJson(res, status, { error: { code, message } });
}

/** An error a handler throws to answer with the envelope. */
export class HttpError extends Error {
  constructor(status, code, message) {
    super(message);
    this.status = status;
    this.code = code;
  }
}

const MAX_BODY = 1 << 20;

async function readBody(req) {
  return (await readBytes(req)).toString("utf8");
}

/** The request body as bytes; a body larger than `limit` fails with 413. */
export async function readBytes(req, limit = MAX_BODY) {
  const chunks = [];
  let size = 0;
  for await (const chunk of req) {
    size += chunk.length;
    if (size > limit) throw new HttpError(413, "payload_too_large", "Request body too large");
    chunks.push(chunk);
  }
  return Buffer.concat(chunks);
}

/** Parses a JSON body; an empty body is an empty object. */
function parseJsonBody(text) {
  if (text === "") return {};
  try {
    return JSON.parse(text);
  } catch {
    throw new HttpError(400, "invalid_json", "Request body is not valid JSON");
  }
}

/**
 * Routes by method and path pattern ("/v1/devices/:id"). Parameters are decoded; a handler gets
 * ({ req, res, params, query, body, world }) and either answers itself or returns a value to send
 * as JSON with status 200 (undefined answers 204).
 */
export function createRouter() {
  const routes = [];
  return {
    add(method, pattern, handler) {
      const names = [];
      const source = pattern
        .split("/")
        .map((part) => (part.startsWith(":") ? (names.push(part.slice(1)), "([^/]+)") : escapeRegExp(part)))
        .join("/");
      routes.push({ method, regexp: new RegExp(`^${source}$`), names, handler });
    },
    match(method, pathname) {
      let pathKnown = false;
      for (const route of routes) {
        const found = route.regexp.exec(pathname);
        if (!found) continue;
        pathKnown = true;
        if (route.method !== method) continue;
        const params = Object.fromEntries(route.names.map((name, i) => [name, decodedSegment(found[i + 1])]));
        return { handler: route.handler, params };
      }
      return pathKnown ? "method" : undefined;
    },
  };
}

/** A path parameter with its escapes undone; a malformed escape is the client's error. */
function decodedSegment(segment) {
  try {
    return decodeURIComponent(segment);
  } catch {
    throw new HttpError(400, "invalid_path", `Malformed escape in ${segment}`);
  }
}

function escapeRegExp(text) {
  return text.replace(/[.*+?^${}()|[\]\\]/g, "\\$&");
}

/**
 * Listens on the loopback only, IPv4 and (where the machine has it) IPv6 on the same port, so that
 * "localhost" reaches it whichever address a client tries first. Port 0 picks a free port.
 */
export async function listenLoopback(handler, port) {
  const v4 = http.createServer(handler);
  await listen(v4, port, "127.0.0.1");
  const actual = v4.address().port;
  const servers = [v4];
  const v6 = http.createServer(handler);
  try {
    await listen(v6, actual, "::1");
    servers.push(v6);
  } catch {
    // No IPv6 loopback here, or the port is taken on it: IPv4 alone serves.
  }
  return {
    port: actual,
    servers,
    close: () =>
      Promise.all(
        servers.map(
          (s) =>
            new Promise((resolve) => {
              s.close(() => resolve());
              s.closeAllConnections?.();
            }),
        ),
      ),
  };
}

function listen(server, port, host) {
  return new Promise((resolve, reject) => {
    server.once("error", reject);
    server.listen(port, host, () => {
      server.off("error", reject);
      resolve();
    });
  });
}

/**
 * The request pipeline every HTTP module of the fake shares: CORS, the JSON body, the request
 * log, scripted failures, then the route. Errors thrown as `HttpError` answer with the envelope.
 */
export function createHandler(service, router, world) {
  const origins = allowedOrigins();
  return async (req, res) => {
    try {
      if (handleCors(req, res, origins)) return;
      // Joined, not resolved: a path starting "//" must stay a path.
      const url = new URL(`http://localhost${req.url ?? "/"}`);
      const text = await readBody(req);
      const body = isJson(req) ? parseJsonBody(text) : text;
      const operationName = operationNameOf(body);
      world.control.record(service, req, url.pathname, body, operationName);
      const scripted = url.pathname.startsWith("/__test/")
        ? false
        : world.control.fail(service, req, url.pathname, operationName, res);
      if (scripted === "done") return;
      const found = router.match(req.method, url.pathname);
      if (found === undefined) throw new HttpError(404, "not_found", `No route for ${url.pathname}`);
      if (found === "method") throw new HttpError(405, "method_not_allowed", `${req.method} is not allowed here`);
      // Carried out, but whatever answer the route writes is lost with the connection.
      if (scripted === "after") res.writeHead = res.write = res.end = () => res.destroy();
      const result = await found.handler({ req, res, params: found.params, query: url.searchParams, body, world });
      if (scripted === "after") return void res.destroy();
      if (res.headersSent || res.writableEnded) return;
      if (result === undefined) sendNoContent(res);
      else sendJson(res, 200, result);
    } catch (error) {
      if (res.headersSent) return res.destroy();
      if (error instanceof HttpError) sendError(res, error.status, error.code, error.message);
      else {
        console.error(`fake-service ${service}: ${error?.stack ?? error}`);
        sendError(res, 500, "internal_error", "Internal error");
      }
    }
  };
}

function isJson(req) {
  return /^application\/json\b/i.test(req.headers["content-type"] ?? "") || req.headers["content-type"] === undefined;
}

/** The operation a GraphQL body names, so tests can script failures and read the log by it. */
function operationNameOf(body) {
  if (typeof body?.query !== "string") return undefined;
  return body.operationName ?? /\b(?:query|mutation|subscription)\s+([_A-Za-z][_0-9A-Za-z]*)/.exec(body.query)?.[1];
}
