import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { UploadError } from "./errors";
import { UploadClient, type UploadAnswer, type UploadProgress } from "./upload";

const ENDPOINT = "https://rig.test/graphql";
const MiB = 1024 * 1024;

interface Call {
  readonly url: string;
  readonly method: string;
  readonly headers: Record<string, string>;
  readonly body: unknown;
  readonly at: number;
}

type StorageReply = { status?: number; statusText?: string; etag?: string | null } | Error;

/**
 * A fake of the network: GraphQL answers by operation, storage PUTs answered from a script
 * (default: 200 with an ETag naming the call).
 */
function fakeNetwork(graphqlData: Record<string, unknown>, storage: StorageReply[] = []) {
  const calls: Call[] = [];
  vi.stubGlobal("fetch", async (url: string, init: RequestInit) => {
    const call = {
      url,
      method: init.method ?? "GET",
      headers: { ...(init.headers as Record<string, string>) },
      body: init.body,
      at: Date.now(),
    };
    calls.push(call);
    if (url === ENDPOINT) {
      const { query, variables } = JSON.parse(init.body as string) as { query: string; variables: unknown };
      const operation = /mutation (\w+)/.exec(query)![1]!;
      const data = graphqlData[operation];
      const reply = typeof data === "function" ? data(variables) : data;
      return new Response(JSON.stringify(reply), { status: 200 });
    }
    const scripted = storage.shift() ?? {};
    if (scripted instanceof Error) throw scripted;
    const headers = new Headers();
    if (scripted.etag !== null) headers.set("ETag", scripted.etag ?? `"etag-${calls.length}"`);
    return new Response(null, { status: scripted.status ?? 200, statusText: scripted.statusText ?? "OK", headers });
  });
  return {
    calls,
    puts: () => calls.filter((c) => c.method === "PUT"),
    operations: () =>
      calls
        .filter((c) => c.url === ENDPOINT)
        .map((c) => JSON.parse(c.body as string) as { query: string; variables: Record<string, unknown> }),
  };
}

const client = () => new UploadClient(ENDPOINT, () => "tok");
const bytes = (size: number) => new Blob([new Uint8Array(size)]);

function multipartAnswer(
  size: number,
  chunkSize: number,
  partNumbers: number[],
  totalChunks: number | null = Math.ceil(size / chunkSize),
) {
  const initUpload: UploadAnswer = {
    uploadId: "u1",
    uploadType: "multipart",
    s3UploadId: "s3",
    chunkSize,
    totalChunks,
    presignedUrls: partNumbers.map((partNumber) => ({
      partNumber,
      presignedUrl: `https://store.test/u1/${partNumber}?sig=x`,
    })),
  };
  return { data: { initUpload } };
}

beforeEach(() => vi.useFakeTimers());
afterEach(() => {
  vi.useRealTimers();
  vi.unstubAllGlobals();
});

describe("putWithRetry", () => {
  it("retries after 500 ms and 1,000 ms and reports 100 % only once the PUT succeeds", async () => {
    const net = fakeNetwork({}, [
      new TypeError("network down"),
      { status: 500, statusText: "Internal Server Error" },
      {},
    ]);
    const progress: UploadProgress[] = [];
    const start = Date.now();
    const done = client().putWithRetry("https://store.test/a?sig=x", bytes(10), "image/png", (p) => progress.push(p));
    await vi.runAllTimersAsync();
    expect((await done).status).toBe(200);
    expect(net.puts().map((c) => c.at - start)).toEqual([0, 500, 1_500]);
    expect(net.puts()[0]!.headers).toEqual({ "Content-Type": "image/png" });
    expect(progress).toEqual([{ loaded: 10, total: 10, percent: 100 }]);
  });

  it("fails after three 403s with the last attempt's error as the cause", async () => {
    const forbidden = { status: 403, statusText: "Forbidden" };
    const net = fakeNetwork({}, [forbidden, forbidden, forbidden]);
    const progress: UploadProgress[] = [];
    const done = client()
      .putWithRetry("https://store.test/a", bytes(4), "image/png", (p) => progress.push(p))
      .catch((e: unknown) => e);
    await vi.runAllTimersAsync();
    const error = (await done) as UploadError;
    expect(error).toBeInstanceOf(UploadError);
    expect(error.name).toBe("UploadError");
    expect(error.message).toBe("PUT failed after 3 attempts");
    expect(error.cause).toBeInstanceOf(UploadError);
    expect((error.cause as Error).message).toBe("PUT failed with status 403: Forbidden");
    expect(net.puts()).toHaveLength(3);
    expect(progress).toEqual([]);
  });
});

describe("upload", () => {
  it("sends a simple upload in one PUT and completes it", async () => {
    const net = fakeNetwork({
      InitUpload: {
        data: { initUpload: { uploadId: "u9", uploadType: "simple", presignedUrl: "https://store.test/u9" } },
      },
      CompleteUpload: { data: { completeUpload: { uploadId: "u9", status: "processing" } } },
    });
    const result = await client().upload("a.png", 3, "image/png", bytes(3), '{"upload_type":"circle_avatar"}');
    expect(result).toEqual({ uploadId: "u9", status: "processing" });
    const [init, complete] = net.operations();
    expect(init!.variables).toEqual({
      input: {
        fileName: "a.png",
        fileSize: 3,
        contentType: "image/png",
        metadataJson: '{"upload_type":"circle_avatar"}',
      },
    });
    expect(complete!.variables).toEqual({ uploadId: "u9" });
    expect(net.calls[0]!.headers.Authorization).toBe("Bearer tok");
    expect(net.puts()[0]!.headers.Authorization).toBeUndefined();
  });

  it("sends 10 MiB in 4 MiB parts in the listed order, reports 40/80/100 and completes with unquoted ETags", async () => {
    const net = fakeNetwork(
      {
        InitUpload: multipartAnswer(10 * MiB, 4 * MiB, [1, 2, 3]),
        CompleteMultipartUpload: { data: { completeMultipartUpload: { uploadId: "u1", status: "processing" } } },
      },
      [{ etag: '"aaa"' }, { etag: "bbb" }, { etag: '"c"c"' }],
    );
    const progress: number[] = [];
    const result = await client().upload("v.mp4", 10 * MiB, "video/mp4", bytes(10 * MiB), undefined, (p) =>
      progress.push(p.percent),
    );
    expect(result).toEqual({ uploadId: "u1", status: "processing" });
    expect(net.puts().map((c) => [c.url, (c.body as Blob).size])).toEqual([
      ["https://store.test/u1/1?sig=x", 4 * MiB],
      ["https://store.test/u1/2?sig=x", 4 * MiB],
      ["https://store.test/u1/3?sig=x", 2 * MiB],
    ]);
    expect(progress).toEqual([40, 80, 100]);
    expect(net.operations()[0]!.variables.input).toMatchObject({ metadataJson: "" });
    expect(net.operations()[1]!.variables).toEqual({
      uploadId: "u1",
      parts: [
        { partNumber: 1, etag: "aaa" },
        { partNumber: 2, etag: "bbb" },
        { partNumber: 3, etag: "cc" },
      ],
    });
  });

  it.each([null, 4])(
    "takes a part list that covers the file whatever its totalChunks (%s) says",
    async (totalChunks) => {
      const net = fakeNetwork({
        InitUpload: multipartAnswer(10 * MiB, 4 * MiB, [2, 1, 3], totalChunks),
        CompleteMultipartUpload: { data: { completeMultipartUpload: { uploadId: "u1", status: "processing" } } },
      });
      await expect(client().upload("v.mp4", 10 * MiB, "video/mp4", bytes(10 * MiB))).resolves.toEqual({
        uploadId: "u1",
        status: "processing",
      });
      expect(net.puts().map((c) => (c.body as Blob).size)).toEqual([4 * MiB, 4 * MiB, 2 * MiB]);
    },
  );

  it("stops at a part whose reply has no ETag", async () => {
    const net = fakeNetwork({ InitUpload: multipartAnswer(10 * MiB, 4 * MiB, [1, 2, 3]) }, [{}, { etag: null }]);
    await expect(client().upload("v.mp4", 10 * MiB, "video/mp4", bytes(10 * MiB))).rejects.toThrow(
      new UploadError("Missing ETag header for part 2"),
    );
    expect(net.puts()).toHaveLength(2);
    expect(net.operations()).toHaveLength(1);
  });

  it.each([
    ["a missing part", [1, 2], 3],
    ["a part listed twice", [1, 2, 2], 3],
    ["a part beyond the file", [1, 2, 3, 4], 4],
    ["part 0", [0, 1, 2], 3],
  ])("refuses a part list with %s before any PUT", async (_name, parts, totalChunks) => {
    const net = fakeNetwork({ InitUpload: multipartAnswer(10 * MiB, 4 * MiB, parts, totalChunks) });
    await expect(client().upload("v.mp4", 10 * MiB, "video/mp4", bytes(10 * MiB))).rejects.toThrow(
      "The part list does not cover the file: 3 parts of 4194304 bytes are needed",
    );
    expect(net.puts()).toEqual([]);
  });

  it.each([
    ["simple without an address", { uploadId: "u", uploadType: "simple" }, "Unexpected upload type: simple"],
    [
      "multipart with a chunk size of 0",
      { ...multipartAnswer(4, 1, [1, 2, 3, 4]).data.initUpload, chunkSize: 0 },
      "Unexpected upload type: multipart",
    ],
    ["an unknown type", { uploadId: "u", uploadType: "resumable" }, "Unexpected upload type: resumable"],
  ])("fails on %s", async (_name, initUpload, message) => {
    fakeNetwork({ InitUpload: { data: { initUpload } } });
    await expect(client().upload("f", 4, "image/png", bytes(4))).rejects.toThrow(new UploadError(message));
  });

  it.each([
    [
      "an HTTP error",
      () => new Response("oops", { status: 502, statusText: "Bad Gateway" }),
      "GraphQL request failed: 502 Bad Gateway",
    ],
    [
      "errors",
      () => new Response(JSON.stringify({ errors: [{ message: "a" }, { message: "b" }] })),
      "GraphQL errors: a, b",
    ],
    ["no data", () => new Response(JSON.stringify({ data: null })), "GraphQL response missing data"],
  ])("fails its GraphQL step on %s", async (_name, reply, message) => {
    vi.stubGlobal("fetch", async () => reply());
    const error = await client()
      .upload("f", 4, "image/png", bytes(4))
      .catch((e: unknown) => e);
    expect(error).toEqual(new UploadError(message));
    expect((error as UploadError).cause).toBeUndefined();
  });

  it("sends nothing without an access token", async () => {
    const net = fakeNetwork({});
    const noToken = new UploadClient(ENDPOINT, () => {
      throw new Error("No access token. Call setTokens() or login first.");
    });
    await expect(noToken.upload("f", 4, "image/png", bytes(4))).rejects.toThrow("No access token");
    expect(net.calls).toEqual([]);
  });
});

describe("uploadCarousel", () => {
  const images = [1, 2, 3].map((n) => ({
    fileName: `${n}.png`,
    fileSize: n * 100,
    contentType: "image/png",
    file: bytes(n * 100),
  }));
  const carousel = (positions: number[]) => ({
    data: {
      initCarouselUpload: {
        carouselId: "car1",
        images: positions.map((position) => ({
          uploadId: `up${position}`,
          presignedUrl: `https://store.test/car1/${position}`,
          position,
        })),
      },
    },
  });

  it("sends the images in the listed order and completes with the ids by position", async () => {
    const net = fakeNetwork({
      InitCarouselUpload: carousel([2, 0, 1]),
      CompleteCarouselUpload: { data: { completeCarouselUpload: { uploadId: "car1", status: "ok" } } },
    });
    const progress: number[] = [];
    const result = await client().uploadCarousel(images, undefined, (p) => progress.push(p.percent));
    expect(net.puts().map((c) => [c.url, (c.body as Blob).size])).toEqual([
      ["https://store.test/car1/2", 300],
      ["https://store.test/car1/0", 100],
      ["https://store.test/car1/1", 200],
    ]);
    expect(progress).toEqual([50, 67, 100]);
    expect(net.operations()[0]!.variables).toEqual({
      images: images.map(({ fileName, fileSize, contentType }) => ({ fileName, fileSize, contentType })),
      metadataJson: "",
    });
    expect(net.operations()[1]!.variables).toEqual({ carouselId: "car1", imageUploadIds: ["up0", "up1", "up2"] });
    expect(result).toEqual({
      carouselId: "car1",
      images: [
        { uploadId: "up2", position: 2 },
        { uploadId: "up0", position: 0 },
        { uploadId: "up1", position: 1 },
      ],
    });
  });

  it.each([
    ["a position with no image", [0, 1, 3], "No image data for position 3"],
    ["a position named twice", [0, 1, 1], "The carousel positions must name each image exactly once"],
    ["an image left out", [0, 1], "The carousel positions must name each image exactly once"],
  ])("refuses %s before any PUT", async (_name, positions, message) => {
    const net = fakeNetwork({ InitCarouselUpload: carousel(positions) });
    await expect(client().uploadCarousel(images)).rejects.toThrow(new UploadError(message));
    expect(net.puts()).toEqual([]);
  });
});
