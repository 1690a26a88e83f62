// Test-only feed steering: POST /__test/feed {moments: N, videoEvery?: K} adds N Moments by the
// seeded people after the seeded ones, so a test can page through a long feed: pictures, or a
// video for every K-th of them when `videoEvery` is given.
import { HttpError } from "./http.mjs";
import { post } from "./store.mjs";

const MAX_MOMENTS = 1000;

export function registerFeedControlRoutes(router) {
  router.add("POST", "/__test/feed", ({ body, world }) => {
    const count = body?.moments;
    if (!Number.isInteger(count) || count < 0 || count > MAX_MOMENTS) {
      throw new HttpError(400, "invalid_feed", `moments must be an integer from 0 to ${MAX_MOMENTS}`);
    }
    const videoEvery = body?.videoEvery ?? 0;
    if (!Number.isInteger(videoEvery) || videoEvery < 0) {
      throw new HttpError(400, "invalid_feed", "videoEvery must be a whole number");
    }
    const { store } = world;
    const authors = store.users.filter((u) => u.username);
    const first = store.posts.length + 1;
    for (let i = 0; i < count; i++) {
      const n = first + i;
      const kind = videoEvery && (i + 1) % videoEvery === 0 ? { contentType: "video" } : {};
      store.posts.push(
        post(n, authors[n % authors.length].id, null, `Moment ${n}`, n, { isLandscape: false, ...kind }),
      );
    }
    return { moments: store.posts.length };
  });
}
