// Test-only feed steering: POST /__test/feed {moments: N} adds N picture Moments by the seeded
// people after the seeded ones, so a test can page through a long feed.
import { HttpError } from "./http.mjs";
import { post } from "./store.mjs";

const MAX_MOMENTS = 1000;

export function registerFeedControlRoutes(router) {
  router.add("POST", "/__test/feed", ({ body, world }) => {
    const count = body?.moments;
    if (!Number.isInteger(count) || count < 0 || count > MAX_MOMENTS) {
      throw new HttpError(400, "invalid_feed", `moments must be an integer from 0 to ${MAX_MOMENTS}`);
    }
    const { store } = world;
    const authors = store.users.filter((u) => u.username);
    const first = store.posts.length + 1;
    for (let i = 0; i < count; i++) {
      const n = first + i;
      store.posts.push(post(n, authors[n % authors.length].id, null, `Moment ${n}`, n, { isLandscape: false }));
    }
    return { moments: store.posts.length };
  });
}
