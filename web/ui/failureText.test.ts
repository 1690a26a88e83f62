import { describe, expect, it } from "vitest";
import {
  GatewayCommandError,
  RequestTimeoutError,
  UploadError,
  VoramApiError,
  VoramGraphQLError,
  VoramSDKError,
} from "../sdk";
import { failureText, MAX_SERVICE_TEXT } from "./failureText";

const UNREACHABLE = "Can't reach Voram. Check your connection and try again.";

describe("failureText", () => {
  it.each([
    ["the page's network failure", new TypeError("Load failed"), UNREACHABLE],
    ["a time-out", new RequestTimeoutError(), UNREACHABLE],
    ["an answer that is not JSON", new SyntaxError("JSON Parse error: Unrecognized token '<'"), UNREACHABLE],
    ["the service's REST refusal", new VoramApiError(409, "taken", "That name is taken"), "That name is taken"],
    ["the service's GraphQL errors, one per line", new VoramGraphQLError([{ message: "a" }, { message: "b" }]), "a\nb"],
    ["a gateway refusal", new GatewayCommandError("Slow down"), "Slow down"],
    ["a service error without words", new VoramGraphQLError([{ message: " " }]), "fallback"],
    ["the client's own failure", new VoramSDKError("No access token."), "No access token."],
    ["a failure without words", new UploadError(""), "fallback"],
    ["what is not an error", "plain", "fallback"],
  ])("shows %s as the catalogue's, the service's or the screen's text", (_name, error, shown) => {
    expect(failureText(error, "fallback")).toBe(shown);
  });

  it("bounds a service text of any length, whole characters only", () => {
    const shown = failureText(new VoramApiError(400, "x", "😀".repeat(5_000)), "fallback");
    expect([...shown]).toHaveLength(MAX_SERVICE_TEXT);
    expect(shown.endsWith("😀…")).toBe(true);
  });
});
