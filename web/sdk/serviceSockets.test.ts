// @vitest-environment node
// The gateway and upload clients against the fake service over real sockets: the gateway at /ws
// and the pre-signed storage, started on free ports for this file.
import { createRequire } from "node:module";
import { afterAll, beforeAll, beforeEach, describe, expect, it, vi } from "vitest";
import { GatewayClient } from "./gateway";
import { GraphQLClient } from "./graphql/client";
import { uploadStatus } from "./graphql/wrappers";
import { useFakeService } from "./testing/fakeService";
import { UploadClient } from "./upload";

// Node 20 has no WebSocket of its own; ws's browser entry is a stub, so take its Node one.
const { WebSocket } = createRequire(import.meta.url)("ws") as typeof import("ws");
const fake = useFakeService();
const NIGHT_OWLS_CHAT = "cccccccc-0000-4000-8000-000000000002";

beforeAll(() => vi.stubGlobal("WebSocket", WebSocket));
afterAll(() => vi.unstubAllGlobals());

async function control(path: string, body: unknown) {
  const response = await fetch(fake.urls.rest + path, {
    method: "POST",
    headers: { "Content-Type": "application/json" },
    body: JSON.stringify(body),
  });
  expect(response.status).toBe(204);
}

function nextEvent(client: GatewayClient, event: string): Promise<unknown> {
  return new Promise((resolve) => {
    const remove = client.on(event, (payload) => {
      remove();
      resolve(payload);
    });
  });
}

let token: string;
beforeEach(async () => {
  token = (await fake.devSession()).access_token;
});

describe("the gateway client over a real socket", () => {
  it("identifies, settles commands, takes JSON and MessagePack events and resumes after Reconnect", async () => {
    await control("/__test/gateway", { action: "settings", heartbeatInterval: 200 });
    const client = new GatewayClient(`${fake.urls.gateway}/ws?encoding=json&compress=none`, () => token);
    try {
      client.connect();
      const { conversations } = await client.fetchConversations();
      expect(conversations.map((c) => (c as { name: string | null }).name)).toContain("Night Owls");

      const created = nextEvent(client, "MESSAGE_CREATE");
      const ack = await client.sendMessage(NIGHT_OWLS_CHAT, "gg everyone");
      expect(await created).toMatchObject({
        message: { ...(ack as object), content: "gg everyone", conversation_id: NIGHT_OWLS_CHAT },
      });
      await expect(client.markRead(NIGHT_OWLS_CHAT, "not-a-message")).rejects.toThrow("Message not found");

      const typing = nextEvent(client, "TYPING_START");
      const data = { conversation_id: NIGHT_OWLS_CHAT, user_id: "someone" };
      await control("/__test/gateway", { action: "dispatch", event: "TYPING_START", data, encoding: "msgpack" });
      expect(await typing).toEqual(data);

      // Several heartbeats are answered on the way; Reconnect then brings a resumed connection.
      await control("/__test/gateway", { action: "reconnect" });
      const history = await client.fetchHistory(NIGHT_OWLS_CHAT, undefined, 2);
      expect(history.messages).toHaveLength(2);
      expect(client.connectionState).toBe("connected");
      const handshakes = (await fake.requests()).filter(
        (r) => r.service === "gateway" && (r.method === "OP2" || r.method === "OP3"),
      );
      expect(handshakes.map((r) => [r.method, r.body])).toEqual([
        ["OP2", { token: "[redacted]" }],
        ["OP3", { session_id: expect.any(String), token: "[redacted]", seq: 0 }],
      ]);
    } finally {
      client.disconnect();
    }
  }, 15_000);
});

describe("the upload client against pre-signed storage", () => {
  it("sends a file in parts, retrying a failed PUT, and the service completes it", async () => {
    await control("/__test/storage", { chunkSize: 64 * 1024 });
    await fake.fail({ service: "storage", method: "PUT", status: 503, times: 1 });
    const uploads = new UploadClient(`${fake.urls.graphql}/graphql`, () => token);
    const file = new Blob([new Uint8Array(150 * 1024).map((_, i) => i % 251)], { type: "image/png" });
    const progress: number[] = [];

    const result = await uploads.upload(
      "owl.png",
      file.size,
      "image/png",
      file,
      '{"upload_type":"circle_avatar"}',
      (p) => progress.push(p.percent),
    );

    expect(result.status).toBe("processing");
    expect(progress).toEqual([43, 85, 100]);
    const puts = (await fake.requests()).filter((r) => r.service === "storage");
    expect(puts.map((r) => (r.body as { size: number }).size)).toEqual([64 * 1024, 64 * 1024, 64 * 1024, 22 * 1024]);
    const graphql = new GraphQLClient(`${fake.urls.graphql}/graphql`, () => token);
    expect((await uploadStatus(graphql, result.uploadId)).status).toBe("processed");
  });

  it("sends a carousel, one PUT per image, and the service completes every image", async () => {
    const uploads = new UploadClient(`${fake.urls.graphql}/graphql`, () => token);
    const images = [3, 5].map((kib, i) => {
      const file = new Blob([new Uint8Array(kib * 1024).fill(i + 1)], { type: "image/webp" });
      return { fileName: `shot-${i}.webp`, fileSize: file.size, contentType: "image/webp", file };
    });
    const progress: number[] = [];

    const result = await uploads.uploadCarousel(images, '{"upload_type":"moment"}', (p) => progress.push(p.percent));

    expect(result.images.map((image) => image.position)).toEqual([0, 1]);
    expect(progress).toEqual([38, 100]);
    const puts = (await fake.requests()).filter((r) => r.service === "storage");
    expect(puts.map((r) => (r.body as { size: number }).size)).toEqual([3 * 1024, 5 * 1024]);
    const graphql = new GraphQLClient(`${fake.urls.graphql}/graphql`, () => token);
    for (const { uploadId } of result.images) expect((await uploadStatus(graphql, uploadId)).status).toBe("processed");
  });

  it("refuses a PUT to an address whose signature was changed", async () => {
    const uploads = new UploadClient(`${fake.urls.graphql}/graphql`, () => token);
    const { initUpload } = await uploads.graphql<{ initUpload: { presignedUrl: string } }>(
      "mutation InitUpload($input: InitUploadInput!) { initUpload(input: $input) { presignedUrl } }",
      { input: { fileName: "a.png", fileSize: 3, contentType: "image/png", metadataJson: "" } },
    );
    const forged = initUpload.presignedUrl.replace(/signature=[^&]+/, "signature=forged");
    const put = uploads.putWithRetry(forged, new Blob(["abc"]), "image/png");
    await expect(put).rejects.toMatchObject({
      message: "PUT failed after 3 attempts",
      cause: { message: "PUT failed with status 403: Forbidden" },
    });
  });
});
