import { describe, expect, it } from "vitest";
import { resolveEndpointSettings, serviceAddresses } from "./endpoints";

describe("endpoint settings", () => {
  it.each([
    [
      "given values win",
      {
        API_BASE_URL: "https://api.voram.test",
        RIG_URL: "https://api.voram.test",
        WS_URL: "wss://gw.voram.test",
        VOICE_URL: "wss://koe.voram.test",
      },
      true,
      {
        API_BASE_URL: "https://api.voram.test",
        RIG_URL: "https://api.voram.test",
        WS_URL: "wss://gw.voram.test",
        VOICE_URL: "wss://koe.voram.test",
      },
    ],
    [
      "a development build falls back to the loopback",
      { API_BASE_URL: "", RIG_URL: undefined },
      false,
      {
        API_BASE_URL: "http://localhost:4010",
        RIG_URL: "http://localhost:4020",
        WS_URL: "ws://localhost:4050",
        VOICE_URL: "",
      },
    ],
  ])("%s", (_name, given, production, expected) => {
    expect(resolveEndpointSettings(given, production)).toEqual(expected);
  });

  it.each([
    ["API_BASE_URL", "http://localhost:4010"],
    ["RIG_URL", "http://localhost:4020"],
    ["WS_URL", "ws://localhost:4050"],
  ] as const)("a production build without %s refuses to load", (setting, fallback) => {
    const given = {
      API_BASE_URL: "https://api.voram.test",
      RIG_URL: "https://api.voram.test",
      WS_URL: "wss://gw.voram.test",
      [setting]: "",
    };
    expect(() => resolveEndpointSettings(given, true)).toThrow(
      `${setting} is unset in a production build — refusing to fall back to ${fallback}`,
    );
  });

  it("derives the four addresses; only the REST base loses trailing slashes", () => {
    expect(
      serviceAddresses({
        apiBaseUrl: "https://api.voram.test//",
        graphqlBaseUrl: "https://api.voram.test/",
        wsBaseUrl: "wss://gw.voram.test",
        voiceBaseUrl: "wss://koe.voram.test",
      }),
    ).toEqual({
      restBase: "https://api.voram.test",
      graphqlEndpoint: "https://api.voram.test//graphql",
      gatewayUrl: "wss://gw.voram.test/ws?encoding=json&compress=none",
      voiceUrl: "wss://koe.voram.test/koe",
    });
  });
});
