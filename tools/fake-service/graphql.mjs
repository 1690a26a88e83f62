// The GraphQL endpoint: POST /graphql with a bearer token, answered from schema.graphql over the
// in-memory world. Every request is validated against the schema, as the service would.
import { randomBytes, randomUUID } from "node:crypto";
import { readFileSync } from "node:fs";
import { dirname, join } from "node:path";
import { fileURLToPath } from "node:url";
import { GraphQLError, buildSchema, graphql } from "graphql";
import { sendJson } from "./http.mjs";
import { localMedia } from "./media.mjs";
import { bearerSubject } from "./tokens.mjs";

const schema = buildSchema(readFileSync(join(dirname(fileURLToPath(import.meta.url)), "schema.graphql"), "utf8"));

/**
 * `resolvers` adds root fields that live in another module (the upload mutations, for one); each
 * gets (args, { store, world, viewerId }). Uploads keep { userId, status, optimizedUrls } in
 * `store.uploads` by upload id, which `uploadStatus` reads.
 */
export function registerGraphQLRoutes(router, resolvers = {}) {
  const rootValue = { ...root, ...resolvers };
  router.add("POST", "/graphql", async ({ req, res, body, world }) => {
    const viewerId = bearerSubject(req, world.tokens);
    if (!viewerId) {
      sendJson(res, 401, { errors: [{ message: "Unauthorized", extensions: { code: "UNAUTHENTICATED" } }] });
      return;
    }
    if (typeof body?.query !== "string") {
      sendJson(res, 400, { errors: [{ message: "The body needs a query text" }] });
      return;
    }
    const result = await graphql({
      schema,
      source: body.query,
      variableValues: body.variables,
      operationName: body.operationName,
      rootValue,
      contextValue: { store: world.store, world, viewerId },
    });
    // Every seeded picture or video address, wherever it shows up, points at the fake itself.
    sendJson(res, 200, result.data ? { ...result, data: localMedia(world, result.data) } : result);
  });
}

/** Refuses a GraphQL call with the service's error code in the extensions. */
export const fail = (message, code = "BAD_REQUEST") => {
  throw new GraphQLError(message, { extensions: { code } });
};
const now = () => new Date().toISOString();
const page = (list, limit, offset, defaultLimit = 50) =>
  list.slice(offset ?? 0, (offset ?? 0) + (limit ?? defaultLimit));
const cursorOf = (index) => Buffer.from(`i:${index}`).toString("base64url");
const indexOf = (cursor) => Number(/^i:(\d+)$/.exec(Buffer.from(cursor, "base64url").toString())?.[1] ?? -1);

/** A cursor page: `first` items after the one `after` names. */
function connection(list, first, after, nodeOf = (item) => item) {
  const start = after ? indexOf(after) + 1 : 0;
  const items = list.slice(start, start + (first ?? 20));
  const edges = items.map((item, i) => ({ cursor: cursorOf(start + i), node: nodeOf(item) }));
  return {
    edges,
    pageInfo: { hasNextPage: start + items.length < list.length, endCursor: edges.at(-1)?.cursor ?? null },
  };
}

// Views of the store, as the viewer sees them.

const findUser = (store, id) => store.users.find((u) => u.id === id);
const follows = (store, a, b) => store.follows.has(`${a}>${b}`);
const friendsOf = (store, id) => store.friendships.filter((f) => f.user1Id === id || f.user2Id === id);
const followersOf = (store, id) => store.users.filter((u) => follows(store, u.id, id));
const followingOf = (store, id) => store.users.filter((u) => follows(store, id, u.id));
const areFriends = (store, a, b) => friendsOf(store, a).some((f) => f.user1Id === b || f.user2Id === b);
const socialCounts = (store, id) => ({
  followerCount: followersOf(store, id).length,
  followingCount: followingOf(store, id).length,
  friendCount: friendsOf(store, id).length,
});
const gameById = (store, id) => store.games.find((g) => g.id === id);
const gameSummary = ({ igdbId, name, slug, coverUrl }) => ({ igdbId, name, slug, coverUrl });

function publicUser(ctx, user) {
  if (!user) return null;
  const { store, viewerId } = ctx;
  return {
    id: user.id,
    username: user.username,
    displayName: user.displayName,
    avatarUrl: user.avatarUrl,
    verified: user.verified,
    level: user.level,
    isFollowedByMe: follows(store, viewerId, user.id),
    followsMe: follows(store, user.id, viewerId),
    isFriend: areFriends(store, user.id, viewerId),
  };
}

function fullUser(ctx, user) {
  return { ...user, ...socialCounts(ctx.store, user.id) };
}

function flareView(flare) {
  const { participantIds, ...rest } = flare;
  return { ...rest, currentParticipants: participantIds.length };
}

function circleView(circle) {
  const { members, ...rest } = circle;
  return { ...rest, memberCount: members.length };
}

function memberView(ctx, circle, member) {
  return { circleId: circle.id, ...member, user: publicUser(ctx, findUser(ctx.store, member.userId)) };
}

function postView(ctx, post) {
  const { store } = ctx;
  const likers = store.users.filter(
    (u) => store.likes.has(`${u.id}>${post.id}`) && areFriends(store, ctx.viewerId, u.id),
  );
  return { ...post, friendsWhoLiked: likers.map((u) => publicUser(ctx, u)) };
}

function commentView(ctx, comment) {
  const author = findUser(ctx.store, comment.userId);
  return {
    ...comment,
    author: author && {
      id: author.id,
      username: author.username,
      displayName: author.displayName,
      avatarUrl: author.avatarUrl,
      verified: author.verified,
    },
  };
}

function profileView(ctx, user) {
  const { store, viewerId } = ctx;
  const own = user.id === viewerId;
  const postsBy = store.posts.filter((p) => p.creatorId === user.id);
  const marked = (set) => store.posts.filter((p) => set.has(`${user.id}>${p.id}`));
  return {
    ...publicUser(ctx, user),
    bio: user.bio,
    bannerUrl: user.bannerUrl,
    language: user.language,
    timezone: user.timezone,
    preferredPlaytimes: user.preferredPlaytimes,
    compositeTrustScore: user.compositeTrustScore,
    createdAt: user.createdAt,
    ...socialCounts(store, user.id),
    momentCount: postsBy.length,
    favoriteGames: user.favoriteGameIds
      .map((igdbId) => store.games.find((g) => g.igdbId === igdbId))
      .filter(Boolean)
      .map(gameSummary),
    gamingCv: {
      level: user.level,
      totalXp: user.xp,
      currentStreak: 3,
      longestStreak: 11,
      memberSince: user.createdAt,
      gameProfiles: store.gameProfiles
        .filter((g) => g.userId === user.id)
        .map((g) => {
          const game = gameById(store, g.gameId);
          return {
            ...g,
            gameName: game.name,
            gameIconUrl: game.iconUrl,
            gameCoverUrl: game.coverUrl,
            gameBannerUrl: game.bannerUrl,
          };
        }),
      dropStats: { totalDrops: 14, ratingPercentage: 92.5, favoriteDropGame: "Valorant" },
    },
    circles: store.circles
      .filter((c) => c.members.some((m) => m.userId === user.id))
      .map(({ id, name, emoji, members }) => ({ id, name, emoji, memberCount: members.length })),
    connections: store.connections.filter((c) => c.userId === user.id),
    achievements: store.achievements.filter((a) => a.userId === user.id),
    xpHistory: ({ limit, offset }) =>
      page(
        store.xpHistory.filter((x) => x.userId === user.id),
        limit,
        offset,
      ),
    posts: ({ first, after }) => connection(postsBy, first, after, (p) => postView(ctx, p)),
    // What someone saved or liked is theirs alone.
    savedPosts: ({ first, after }) =>
      own ? connection(marked(store.saves), first, after, (p) => postView(ctx, p)) : null,
    likedPosts: ({ first, after }) =>
      own ? connection(marked(store.likes), first, after, (p) => postView(ctx, p)) : null,
    followers: ({ limit, offset }) => page(followersOf(store, user.id), limit, offset).map((u) => publicUser(ctx, u)),
    following: ({ limit, offset }) => page(followingOf(store, user.id), limit, offset).map((u) => publicUser(ctx, u)),
  };
}

// "HOME" mixes every Moment in; "EXPLORE" only those by people the viewer does not follow.
function feedCards(ctx, surface) {
  const { store, viewerId } = ctx;
  const shown =
    surface === "EXPLORE"
      ? store.posts.filter((p) => p.creatorId !== viewerId && !follows(store, viewerId, p.creatorId))
      : store.posts;
  const moments = shown.map((p) => {
    const creator = findUser(store, p.creatorId);
    return {
      __typename: "MomentCardGql",
      postId: p.id,
      creatorId: p.creatorId,
      contentType: p.contentType,
      caption: p.caption,
      category: p.category,
      gameId: p.gameId,
      gameName: p.gameName,
      likeCount: p.likeCount,
      commentCount: p.commentCount,
      saveCount: p.saveCount,
      shareCount: p.shareCount,
      viewCount: p.viewCount,
      isLandscape: p.isLandscape,
      createdAt: p.createdAt,
      reason: follows(store, viewerId, p.creatorId) ? "following" : "popular",
      likedByViewer: store.likes.has(`${viewerId}>${p.id}`),
      savedByViewer: store.saves.has(`${viewerId}>${p.id}`),
      media: p.media.map((m) => ({
        id: m.id,
        mediaType: m.mediaType,
        url: m.processedUrl,
        thumbnailUrl: m.thumbnailUrl,
        width: m.width,
        height: m.height,
        durationSeconds: m.durationSeconds,
        isLandscape: m.isLandscape,
        sortOrder: m.sortOrder,
      })),
      creator: publicUser(ctx, creator),
    };
  });
  const flares = store.flares
    .filter((f) => f.status === "OPEN")
    .map((f) => ({
      __typename: "FlareCardGql",
      flareId: f.id,
      creatorId: f.creatorId,
      title: f.title,
      description: f.description,
      gameId: f.gameId,
      maxParticipants: f.maxParticipants,
      currentParticipants: f.participantIds.length,
      slotsRemaining: f.maxParticipants - f.participantIds.length,
      startsAt: f.startsAt,
      expiresAt: f.expiresAt,
      requiresMic: f.requiresMic,
      reason: "game_match",
      creator: publicUser(ctx, findUser(store, f.creatorId)),
    }));
  const people = store.users
    .filter((u) => u.id !== viewerId && u.username && !follows(store, viewerId, u.id))
    .map((u) => ({
      __typename: "PymkCardGql",
      userId: u.id,
      username: u.username,
      displayName: u.displayName,
      avatarUrl: u.avatarUrl,
      followerCount: followersOf(store, u.id).length,
      reason: "mutual_friends",
    }));
  const ads = store.ads.map((a) => ({ __typename: "AdCardGql", ...a, reason: "sponsored" }));
  // Moments first, with a flare, a suggestion and an ad woven in.
  const cards = [...moments];
  cards.splice(2, 0, ...flares.slice(0, 1));
  cards.splice(4, 0, ...people.slice(0, 1));
  cards.splice(6, 0, ...ads);
  cards.push(...flares.slice(1));
  return cards;
}

function memberCircle(ctx, id) {
  const circle = ctx.store.circles.find((c) => c.id === id);
  if (!circle || !circle.members.some((m) => m.userId === ctx.viewerId)) fail("circle not found", "NOT_FOUND");
  return circle;
}

function ownCircle(ctx, id) {
  const circle = memberCircle(ctx, id);
  if (circle.ownerId !== ctx.viewerId) fail("only the owner can change this circle", "FORBIDDEN");
  return circle;
}

function knownUser(ctx, id) {
  return findUser(ctx.store, id) ?? fail("user not found", "NOT_FOUND");
}

function knownPost(ctx, id) {
  return ctx.store.posts.find((p) => p.id === id) ?? fail("post not found", "NOT_FOUND");
}

function knownFlare(ctx, id) {
  return ctx.store.flares.find((f) => f.id === id) ?? fail("flare not found", "NOT_FOUND");
}

function requireSelf(ctx, userId) {
  if (userId !== ctx.viewerId) fail("you can only change your own account", "FORBIDDEN");
}

const USERNAME_FORMAT = /^[A-Za-z0-9_]{3,20}$/;

/** Another account holds the name, whatever its case. */
const usernameTaken = (ctx, username) =>
  ctx.store.users.some((u) => u.id !== ctx.viewerId && u.username?.toLowerCase() === username.toLowerCase());

function claimUsername(ctx, username) {
  if (!USERNAME_FORMAT.test(username)) fail("usernames are 3 to 20 letters, digits or underscores");
  if (usernameTaken(ctx, username)) fail("username is taken", "USERNAME_TAKEN");
}

function setMark(ctx, set, postId, counter, on) {
  const post = knownPost(ctx, postId);
  const key = `${ctx.viewerId}>${post.id}`;
  if (set.has(key) !== on) post[counter] += on ? 1 : -1;
  if (on) set.add(key);
  else set.delete(key);
  return true;
}

function setFollow(ctx, userId, on) {
  const user = knownUser(ctx, userId);
  if (user.id === ctx.viewerId) fail("you cannot follow yourself");
  const key = `${ctx.viewerId}>${user.id}`;
  if (on) ctx.store.follows.add(key);
  else ctx.store.follows.delete(key);
  return { following: on };
}

const root = {
  // Queries

  user: ({ userId }, ctx) => {
    const user = findUser(ctx.store, userId);
    return user ? fullUser(ctx, user) : null;
  },
  usernameAvailable: ({ username }, ctx) => USERNAME_FORMAT.test(username) && !usernameTaken(ctx, username),
  desktopUpdate: (_args, ctx) => ctx.store.desktopUpdate,
  unifiedFeed: ({ first, after, surface }, ctx) => ({
    requestId: randomUUID(),
    ...connection(feedCards(ctx, surface), first, after),
  }),
  postComments: ({ postId, limit, offset, sort }, ctx) => {
    const order = {
      TOP: (a, b) => b.likeCount - a.likeCount,
      NEWEST: (a, b) => b.createdAt.localeCompare(a.createdAt),
      OLDEST: (a, b) => a.createdAt.localeCompare(b.createdAt),
    }[sort];
    const comments = ctx.store.comments.filter((c) => c.postId === postId && !c.isDeleted).sort(order);
    return page(comments, limit, offset).map((c) => commentView(ctx, c));
  },
  games: ({ search }, ctx) =>
    ctx.store.games.filter((g) => !search || g.name.toLowerCase().includes(search.toLowerCase())),
  searchGames: ({ query, limit }, ctx) =>
    ctx.store.games
      .filter((g) => g.name.toLowerCase().includes(query.toLowerCase()))
      .slice(0, limit ?? 10)
      .map(gameSummary),
  flareFeed: ({ filter, limit, offset }, ctx) =>
    page(
      ctx.store.flares.filter(
        (f) => ["OPEN", "ACTIVE", "FULL"].includes(f.status) && (!filter.gameId || f.gameId === filter.gameId),
      ),
      limit,
      offset,
      30,
    ).map(flareView),
  myFlares: (_args, ctx) => ctx.store.flares.filter((f) => f.participantIds.includes(ctx.viewerId)).map(flareView),
  myCircles: (_args, ctx) =>
    ctx.store.circles.filter((c) => c.members.some((m) => m.userId === ctx.viewerId)).map(circleView),
  circleMembers: ({ circleId, limit, offset }, ctx) => {
    const circle = memberCircle(ctx, circleId);
    return page(circle.members, limit, offset).map((m) => memberView(ctx, circle, m));
  },
  uploadStatus: ({ uploadId }, ctx) => {
    const upload = ctx.store.uploads.get(uploadId);
    if (!upload || upload.userId !== ctx.viewerId) fail("upload not found", "NOT_FOUND");
    return { uploadId, status: upload.status, optimizedUrls: upload.optimizedUrls ?? null };
  },
  profile: ({ userId }, ctx) => {
    const user = findUser(ctx.store, userId);
    return user?.username ? profileView(ctx, user) : null;
  },
  friends: ({ limit, offset }, ctx) =>
    page(friendsOf(ctx.store, ctx.viewerId), limit, offset).map((f) => ({
      ...f,
      user1: publicUser(ctx, findUser(ctx.store, f.user1Id)),
      user2: publicUser(ctx, findUser(ctx.store, f.user2Id)),
    })),

  // Mutations

  completeOnboarding: ({ userId, input }, ctx) => {
    requireSelf(ctx, userId);
    claimUsername(ctx, input.username);
    const user = knownUser(ctx, userId);
    Object.assign(user, {
      username: input.username,
      displayName: input.displayName || input.username,
      bio: input.bio ?? null,
      birthDate: input.birthDate ?? user.birthDate,
      avatarUrl: user.avatarUrl,
      onboardingCompleted: true,
      updatedAt: now(),
    });
    return fullUser(ctx, user);
  },
  updateUsername: ({ userId, newUsername }, ctx) => {
    requireSelf(ctx, userId);
    claimUsername(ctx, newUsername);
    const user = knownUser(ctx, userId);
    Object.assign(user, { username: newUsername, usernameLastChangedAt: now(), updatedAt: now() });
    return fullUser(ctx, user);
  },
  likePost: ({ postId }, ctx) => setMark(ctx, ctx.store.likes, postId, "likeCount", true),
  unlikePost: ({ postId }, ctx) => setMark(ctx, ctx.store.likes, postId, "likeCount", false),
  savePost: ({ postId }, ctx) => setMark(ctx, ctx.store.saves, postId, "saveCount", true),
  unsavePost: ({ postId }, ctx) => setMark(ctx, ctx.store.saves, postId, "saveCount", false),
  sharePost: ({ postId }, ctx) => {
    knownPost(ctx, postId).shareCount += 1;
    return true;
  },
  createComment: ({ input }, ctx) => {
    const post = knownPost(ctx, input.postId);
    if (!input.content.trim()) fail("a comment needs some text");
    const comment = {
      id: randomUUID(),
      postId: post.id,
      userId: ctx.viewerId,
      parentId: input.parentId ?? null,
      content: input.content,
      likeCount: 0,
      replyCount: 0,
      mediaType: null,
      mediaUrl: null,
      mediaWidth: null,
      mediaHeight: null,
      mediaPreviewUrl: null,
      tenorGifId: null,
      isPinned: false,
      isDeleted: false,
      createdAt: now(),
    };
    ctx.store.comments.push(comment);
    post.commentCount += 1;
    return commentView(ctx, comment);
  },
  joinFlare: ({ flareId }, ctx) => {
    const flare = knownFlare(ctx, flareId);
    if (!flare.participantIds.includes(ctx.viewerId)) {
      if (flare.status !== "OPEN" || flare.participantIds.length >= flare.maxParticipants)
        fail("this flare is full", "FLARE_FULL");
      flare.participantIds.push(ctx.viewerId);
      if (flare.participantIds.length >= flare.maxParticipants) flare.status = "FULL";
    }
    return { success: true, flareId: flare.id, userId: ctx.viewerId };
  },
  leaveFlare: ({ flareId }, ctx) => {
    const flare = knownFlare(ctx, flareId);
    flare.participantIds = flare.participantIds.filter((id) => id !== ctx.viewerId);
    if (flare.status === "FULL") flare.status = "OPEN";
    return { success: true };
  },
  createFlare: ({ input }, ctx) => {
    if (!gameById(ctx.store, input.gameId)) fail("game not found", "NOT_FOUND");
    if (input.maxParticipants < 2) fail("a flare needs room for at least two players");
    const flare = {
      ...ctx.store.flares[0],
      id: randomUUID(),
      creatorId: ctx.viewerId,
      title: input.title,
      description: input.description ?? null,
      gameId: input.gameId,
      platform: input.platform,
      genderFilter: input.genderFilter,
      maxParticipants: input.maxParticipants,
      mode: input.mode,
      requiresMic: input.requiresMic,
      expiresAt: input.expiresAt ?? new Date(Date.now() + 3 * 3_600_000).toISOString(),
      participantIds: [ctx.viewerId],
      status: "OPEN",
      createdAt: now(),
      updatedAt: now(),
    };
    ctx.store.flares.unshift(flare);
    return flareView(flare);
  },
  createCircle: ({ name, emoji, color, memberIds }, ctx) => {
    if (!name.trim()) fail("a circle needs a name");
    for (const id of memberIds) knownUser(ctx, id);
    const circle = {
      id: randomUUID(),
      ownerId: ctx.viewerId,
      name,
      emoji: emoji ?? null,
      color: color ?? null,
      avatarUrl: null,
      totalDrops: 0,
      totalDropMinutes: 0,
      totalMessages: 0,
      createdAt: now(),
      updatedAt: now(),
      members: [ctx.viewerId, ...memberIds.filter((id) => id !== ctx.viewerId)].map((userId, i) => ({
        userId,
        role: i === 0 ? "owner" : "member",
        addedAt: now(),
        addedBy: i === 0 ? null : ctx.viewerId,
      })),
    };
    ctx.store.circles.push(circle);
    ctx.world.gateway?.syncCircle(circle);
    return circleView(circle);
  },
  // Only the arguments given change; a null one clears its field.
  updateCircle: ({ id, ...changes }, ctx) => {
    const circle = ownCircle(ctx, id);
    Object.assign(circle, changes, { updatedAt: now() });
    return circleView(circle);
  },
  deleteCircle: ({ id }, ctx) => {
    const circle = ownCircle(ctx, id);
    ctx.store.circles = ctx.store.circles.filter((c) => c !== circle);
    ctx.world.gateway?.syncCircle({ id: circle.id });
    return { success: true };
  },
  addCircleMember: ({ circleId, userId }, ctx) => {
    const circle = ownCircle(ctx, circleId);
    knownUser(ctx, userId);
    let member = circle.members.find((m) => m.userId === userId);
    if (!member) {
      member = { userId, role: "member", addedAt: now(), addedBy: ctx.viewerId };
      circle.members.push(member);
      ctx.world.gateway?.syncCircle(circle);
    }
    return memberView(ctx, circle, member);
  },
  removeCircleMember: ({ circleId, userId }, ctx) => {
    // Members may leave on their own; removing anyone else is the owner's.
    const circle = userId === ctx.viewerId ? memberCircle(ctx, circleId) : ownCircle(ctx, circleId);
    if (userId === circle.ownerId) fail("the owner cannot leave their own circle");
    circle.members = circle.members.filter((m) => m.userId !== userId);
    ctx.world.gateway?.syncCircle(circle);
    return { success: true };
  },
  updateProfile: ({ input }, ctx) => {
    const user = knownUser(ctx, ctx.viewerId);
    Object.assign(user, input, { updatedAt: now() });
    return fullUser(ctx, user);
  },
  updateGameProfile: ({ input }, ctx) => {
    const game = gameById(ctx.store, input.gameId) ?? fail("game not found", "NOT_FOUND");
    let profile = ctx.store.gameProfiles.find((g) => g.userId === ctx.viewerId && g.gameId === game.id);
    if (!profile) {
      profile = {
        ...ctx.store.gameProfiles[0],
        id: randomUUID(),
        userId: ctx.viewerId,
        gameId: game.id,
        rankDisplay: null,
        rankSource: "UNVERIFIED",
        rankSourceProvider: null,
        rankSourceAccountId: null,
        preferredRoles: [],
        preferredModes: [],
      };
      ctx.store.gameProfiles.push(profile);
    }
    const { gameId, ...changes } = input;
    Object.assign(
      profile,
      Object.fromEntries(Object.entries(changes).filter(([, v]) => v !== null && v !== undefined)),
    );
    return { ...profile, gameName: game.name };
  },
  refreshGameRanks: (_args, ctx) => {
    const verified = ctx.store.gameProfiles.filter((g) => g.userId === ctx.viewerId && g.rankSource === "API_VERIFIED");
    for (const g of verified) g.rankUpdatedAt = now();
    return { updatedCount: verified.length };
  },
  setFavoriteGames: ({ igdbIds }, ctx) => {
    if (igdbIds.length > 6) fail("pick at most six favourite games");
    for (const igdbId of igdbIds)
      if (!ctx.store.games.some((g) => g.igdbId === igdbId)) fail(`unknown game ${igdbId}`, "NOT_FOUND");
    knownUser(ctx, ctx.viewerId).favoriteGameIds = [...igdbIds];
    return true;
  },
  reportUser: ({ input }, ctx) => {
    knownUser(ctx, input.userId);
    const report = {
      id: randomUUID(),
      targetType: "user",
      targetId: input.userId,
      reporterId: ctx.viewerId,
      reason: input.reason,
      description: input.description ?? null,
      createdAt: now(),
    };
    ctx.store.reports.push(report);
    return report;
  },
  followUser: ({ userId }, ctx) => setFollow(ctx, userId, true),
  unfollowUser: ({ userId }, ctx) => setFollow(ctx, userId, false),
  connectAccount: ({ provider, platform }, ctx) => {
    const state = randomBytes(16).toString("base64url");
    ctx.store.pendingConnections.set(state, {
      provider,
      platform,
      userId: ctx.viewerId,
      code: randomBytes(12).toString("base64url"),
    });
    return { authorizeUrl: `${ctx.world.urls.rest}/oauth/connect?state=${state}`, state };
  },
  completeConnectAccount: ({ provider, code, state }, ctx) => {
    const pending = ctx.store.pendingConnections.get(state);
    if (!pending || pending.provider !== provider || pending.userId !== ctx.viewerId || pending.code !== code) {
      fail("the account link could not be verified", "INVALID_STATE");
    }
    ctx.store.pendingConnections.delete(state);
    ctx.store.connections = ctx.store.connections.filter(
      (c) => !(c.userId === ctx.viewerId && c.provider === provider),
    );
    const account = {
      id: randomUUID(),
      userId: ctx.viewerId,
      provider,
      username: `ada_on_${provider}`,
      avatarUrl: null,
      isVerified: true,
      status: "ACTIVE",
    };
    ctx.store.connections.push(account);
    return account;
  },
  disconnectAccount: ({ provider }, ctx) => {
    const before = ctx.store.connections.length;
    ctx.store.connections = ctx.store.connections.filter(
      (c) => !(c.userId === ctx.viewerId && c.provider === provider),
    );
    return { success: ctx.store.connections.length < before };
  },
};
