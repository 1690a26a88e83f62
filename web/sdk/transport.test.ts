import { afterEach, describe, expect, it, vi } from "vitest";
import { GraphQLClient } from "./graphql/client";
import * as documents from "./graphql/documents";
import { apiRequest, setApiBaseUrl } from "./rest";
import { useFakeService } from "./testing/fakeService";
import { REQUEST_TIMEOUT_MS, RequestTimeoutError } from "./transport";
import { UploadClient } from "./upload";

const fake = useFakeService();

afterEach(() => {
  vi.useRealTimers();
});

/** Starts `request` against a service that holds it unanswered, then lets the time-out pass. */
async function stalled(service: "rest" | "graphql", path: string, request: () => Promise<unknown>) {
  await fake.fail({ service, path, stall: true });
  vi.useFakeTimers({ toFake: ["setTimeout", "clearTimeout"] });
  const outcome = request().then(
    () => "answered",
    (error: unknown) => error,
  );
  await vi.waitFor(async () => expect((await fake.requests()).some((r) => r.path === path)).toBe(true));
  vi.advanceTimersByTime(REQUEST_TIMEOUT_MS - 1);
  await Promise.resolve();
  vi.advanceTimersByTime(1);
  return outcome;
}

describe("a service that never answers", () => {
  it.each([
    ["a REST call", "rest" as const, "/v1/availability", () => apiRequest("/v1/availability")],
    [
      "a GraphQL request",
      "graphql" as const,
      "/graphql",
      () => new GraphQLClient(fake.urls.graphql + "/graphql", () => "t").execute(documents.MyCircles),
    ],
    [
      "an upload's GraphQL request",
      "graphql" as const,
      "/graphql",
      () => new UploadClient(fake.urls.graphql + "/graphql", () => "t").graphql("query Q { x }", {}),
    ],
  ])("fails %s with RequestTimeoutError once the time-out has passed", async (_name, service, path, request) => {
    setApiBaseUrl(fake.urls.rest);
    expect(await stalled(service, path, request)).toBeInstanceOf(RequestTimeoutError);
  });

  it("still lets the caller cancel, with the caller's reason", async () => {
    setApiBaseUrl(fake.urls.rest);
    await fake.fail({ service: "rest", path: "/v1/availability", stall: true });
    const controller = new AbortController();
    const outcome = apiRequest("/v1/availability", { signal: controller.signal }).catch((error: unknown) => error);
    controller.abort(new Error("left the screen"));
    expect(await outcome).toMatchObject({ message: "left the screen" });
  });
});
