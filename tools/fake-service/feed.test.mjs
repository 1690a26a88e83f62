// @vitest-environment node
import { afterAll, beforeAll, expect, it } from "vitest";
import { startFakeService } from "./main.mjs";

let fake;
let token;
beforeAll(async () => {
  fake = await startFakeService({ ephemeral: true });
  const session = await fetch(`${fake.urls.rest}/__test/session`, {
    method: "POST",
    headers: { "Content-Type": "application/json" },
    body: JSON.stringify({ user_id: "aaaaaaaa-0000-4000-8000-000000000001" }),
  });
  token = (await session.json()).access_token;
});
afterAll(() => fake?.close());

const FEED =
  "query UnifiedFeed($first: Int!, $after: String, $surface: FeedSurfaceGql!) { unifiedFeed(first: $first, after: $after, surface: $surface) { requestId pageInfo { hasNextPage endCursor } edges { cursor node { __typename ... on MomentCardGql { postId reason media { mediaType url } } } } } }";
async function ask(query, variables) {
  const response = await fetch(`${fake.urls.graphql}/graphql`, {
    method: "POST",
    headers: { "Content-Type": "application/json", Authorization: `Bearer ${token}` },
    body: JSON.stringify({ query, variables }),
  });
  const body = await response.json();
  expect(body.errors).toBeUndefined();
  return body.data;
}
const feedPage = async (after, surface = "HOME") => (await ask(FEED, { first: 5, after, surface })).unifiedFeed;

it("explores only Moments by people the viewer does not follow", async () => {
  const moments = async (surface) =>
    (await feedPage(null, surface)).edges.map((e) => e.node).filter((n) => n.__typename === "MomentCardGql");
  expect((await moments("HOME")).map((n) => n.reason)).toContain("following");
  const explored = await moments("EXPLORE");
  expect(explored.length).toBeGreaterThan(0);
  expect(explored.every((n) => n.reason === "popular")).toBe(true);
});

it("serves people's pictures itself", async () => {
  const { friends } = await ask("{ friends(limit: 200, offset: 0) { user1 { avatarUrl } user2 { avatarUrl } } }");
  const pictures = friends.flatMap((f) => [f.user1.avatarUrl, f.user2.avatarUrl]).filter(Boolean);
  expect(pictures.length).toBeGreaterThan(0);
  expect(pictures.every((url) => url.startsWith(`${fake.urls.rest}/media/`))).toBe(true);
});

it("pages through added Moments whose pictures and video it serves itself", { timeout: 30_000 }, async () => {
  const added = await fetch(`${fake.urls.rest}/__test/feed`, {
    method: "POST",
    headers: { "Content-Type": "application/json" },
    body: JSON.stringify({ moments: 100, videoEvery: 10 }),
  });
  expect(await added.json()).toEqual({ moments: 106 });
  const cards = [];
  let after = null;
  for (;;) {
    const page = await feedPage(after);
    cards.push(...page.edges.map((e) => e.node));
    if (!page.pageInfo.hasNextPage) break;
    after = page.pageInfo.endCursor;
  }
  expect(cards.length).toBeGreaterThanOrEqual(106);
  const media = cards.flatMap((c) => c.media ?? []);
  // The seeded video and one in ten of those added.
  expect(media.filter((m) => m.mediaType === "video")).toHaveLength(11);
  const video = media.find((m) => m.mediaType === "video");
  const image = media.find((m) => m.mediaType === "image");
  expect(image.url.startsWith(`${fake.urls.rest}/media/`)).toBe(true);

  const png = Buffer.from(await (await fetch(image.url)).arrayBuffer());
  expect(png.subarray(1, 4).toString()).toBe("PNG");
  const whole = await fetch(video.url);
  expect(whole.headers.get("content-type")).toBe("video/webm");
  const clip = Buffer.from(await whole.arrayBuffer());
  expect(clip.readUInt32BE(0)).toBe(0x1a45dfa3); // EBML
  const part = await fetch(video.url, { headers: { Range: "bytes=4-9" } });
  expect(part.status).toBe(206);
  expect(part.headers.get("content-range")).toBe(`bytes 4-9/${clip.length}`);
  expect(Buffer.from(await part.arrayBuffer())).toEqual(clip.subarray(4, 10));
});
