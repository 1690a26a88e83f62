// Starts the fake service on free ports for one test file and speaks its test-only routes.
import { afterAll, beforeAll, beforeEach } from "vitest";
import { startFakeService, type LoggedRequest, type RunningFakeService } from "../../../tools/fake-service/main.mjs";

export type { LoggedRequest };

export interface ScriptedFailure {
  service: "rest" | "graphql" | "storage";
  /** One of: an answer with this status; a request never answered; its connection cut before or after it is carried out. */
  status?: number;
  stall?: true;
  drop?: "before" | "after";
  method?: string;
  path?: string;
  operationName?: string;
  body?: unknown;
  text?: string;
  contentType?: string;
  times?: number;
}

export interface FakeServiceHandle {
  readonly urls: RunningFakeService["urls"];
  fail(failure: ScriptedFailure): Promise<void>;
  requests(): Promise<LoggedRequest[]>;
  /** Access and refresh tokens for the seeded viewer, or for the given user. */
  devSession(userId?: string): Promise<{ access_token: string; refresh_token: string; device_id: string }>;
}

/** Starts one fake for the file (beforeAll), resets its world before each test, stops it after. */
export function useFakeService(): FakeServiceHandle {
  let running: RunningFakeService | undefined;
  beforeAll(async () => {
    running = await startFakeService({ ephemeral: true });
  });
  afterAll(() => running?.close());
  beforeEach(() => control("POST", "/__test/reset"));

  const control = async (method: string, path: string, body?: unknown) => {
    if (!running) throw new Error("the fake service has not started");
    const response = await fetch(running.urls.rest + path, {
      method,
      headers: body === undefined ? {} : { "Content-Type": "application/json" },
      body: body === undefined ? undefined : JSON.stringify(body),
    });
    if (!response.ok) throw new Error(`fake service control ${path} answered ${response.status}`);
    return response.status === 204 ? undefined : response.json();
  };

  return {
    get urls() {
      if (!running) throw new Error("the fake service has not started");
      return running.urls;
    },
    fail: (failure) => control("POST", "/__test/failures", failure),
    requests: async () => {
      const { requests } = await control("GET", "/__test/requests");
      return (requests as LoggedRequest[]).filter((r) => !r.path.startsWith("/__test/"));
    },
    devSession: (userId) =>
      userId === undefined
        ? control("POST", "/v1/dev/session")
        : control("POST", "/__test/session", { user_id: userId }),
  };
}
