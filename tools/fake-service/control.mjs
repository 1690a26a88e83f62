// What tests steer the fake with: a log of the requests it received and scripted failures that
// replace the next matching answers. Both are reached over the test-only routes under /__test/.
import { HttpError, sendJson } from "./http.mjs";
import { openSession, text } from "./rest.mjs";

const SECRET_MEMBER = /token|verifier|secret|password/i;
const LOG_LIMIT = 1000;

export function createControl() {
  let log = [];
  let sequence = 0;
  let failures = [];
  // Requests held unanswered by a stall, cut when the world is reset.
  const stalled = new Set();

  return {
    /** Records one request; secrets in headers and bodies are redacted. */
    record(service, req, pathname, body, operationName) {
      const headers = { ...req.headers };
      if (headers.authorization) headers.authorization = headers.authorization.replace(/ .*/, " [redacted]");
      log.push({
        seq: ++sequence,
        service,
        method: req.method,
        path: pathname,
        operationName,
        headers,
        body: redact(body),
      });
      if (log.length > LOG_LIMIT) log = log.slice(-LOG_LIMIT);
    },

    requests(since = 0) {
      return log.filter((entry) => entry.seq > since);
    },

    /**
     * Scripts a failure: { service, method?, path?, operationName?, times?, and one of: status
     * with body? or text?; stall: true; drop: "before" | "after" }. `body` is sent as JSON, `text`
     * as it is (to send what is not JSON); `times` defaults to 1. A stalled request is never
     * answered; a dropped one has its connection cut, before the request is carried out (the
     * service unreachable) or after (carried out, its answer lost).
     */
    addFailure(spec) {
      const kinds = [
        Number.isInteger(spec?.status),
        spec?.stall === true,
        spec?.drop === "before" || spec?.drop === "after",
      ];
      if (typeof spec?.service !== "string" || kinds.filter(Boolean).length !== 1) {
        throw new HttpError(
          400,
          "invalid_failure",
          "a failure needs a service and one of an integer status, stall or drop",
        );
      }
      failures.push({ ...spec, remaining: spec.times ?? 1 });
    },

    /**
     * Acts on the request with a scripted failure when one matches: "done" when the request is
     * answered (or cut, or held), "after" when it is to be carried out and then cut, else false.
     */
    fail(service, req, pathname, operationName, res) {
      const failure = failures.find(
        (f) =>
          f.service === service &&
          (f.method === undefined || f.method === req.method) &&
          (f.path === undefined || f.path === pathname) &&
          (f.operationName === undefined || f.operationName === operationName),
      );
      if (!failure) return false;
      if (--failure.remaining <= 0) failures = failures.filter((f) => f !== failure);
      if (failure.drop === "after") return "after";
      if (failure.drop === "before") {
        res.destroy();
        return "done";
      }
      if (failure.stall) {
        stalled.add(res);
        res.on("close", () => stalled.delete(res));
        return "done";
      }
      if (failure.text !== undefined) {
        res.writeHead(failure.status, { "Content-Type": failure.contentType ?? "text/html" }).end(failure.text);
      } else if (failure.body !== undefined) {
        sendJson(res, failure.status, failure.body);
      } else {
        res.writeHead(failure.status).end();
      }
      return "done";
    },

    clearFailures() {
      failures = [];
    },

    reset() {
      log = [];
      failures = [];
      for (const res of stalled) res.destroy();
      stalled.clear();
    },
  };
}

/** The test-only routes. `resetWorld` puts the whole fake back to its seeded state. */
export function registerControlRoutes(router, { control, resetWorld }) {
  router.add("GET", "/__test/requests", ({ query }) => ({
    requests: control.requests(Number(query.get("since") ?? 0)),
  }));
  router.add("POST", "/__test/failures", ({ body }) => {
    control.addFailure(body);
  });
  // The service is whole again: every scripted failure not yet used is dropped.
  router.add("DELETE", "/__test/failures", () => {
    control.clearFailures();
  });
  router.add("POST", "/__test/reset", () => {
    resetWorld();
  });
  // A signed-in session for any seeded user, without going through a sign-in flow.
  router.add("POST", "/__test/session", ({ req, body, world }) => {
    const userId = text(body, "user_id");
    if (!world.store.users.some((u) => u.id === userId)) throw new HttpError(404, "user_not_found", "No such user");
    return openSession(world, userId, body, req);
  });
}

function redact(value) {
  if (Array.isArray(value)) return value.map(redact);
  if (value === null || typeof value !== "object") return value;
  return Object.fromEntries(
    Object.entries(value).map(([key, member]) => [key, SECRET_MEMBER.test(key) ? "[redacted]" : redact(member)]),
  );
}
