import { beforeEach, describe, expect, it } from "vitest";
import { VoramGraphQLError, VoramSDKError } from "../errors";
import { useFakeService } from "../testing/fakeService";
import { GraphQLClient } from "./client";
import * as documents from "./documents";
import * as gql from "./wrappers";

const fake = useFakeService();
const ADA = "aaaaaaaa-0000-4000-8000-000000000001";
const NYX = "aaaaaaaa-0000-4000-8000-000000000002";
const NIGHT_OWLS = "99999999-0000-4000-8000-000000000001";
const VALORANT = "cccccccc-0000-4000-8000-000000000001";

let client: GraphQLClient;
beforeEach(async () => {
  const { access_token } = await fake.devSession();
  client = new GraphQLClient(fake.urls.graphql + "/graphql", () => access_token);
});

const lastGraphQLRequest = async () => (await fake.requests()).filter((r) => r.service === "graphql").at(-1);

describe("execute", () => {
  const reply = (status: number, body: unknown) => fake.fail({ service: "graphql", path: "/graphql", status, body });

  it("answers data and sends the bearer token with a body of `query` alone when there are no variables", async () => {
    const data = await client.execute(documents.MyCircles);
    expect(data.myCircles.map((c) => c.name)).toEqual(["Night Owls", "Rocket Rookies"]);
    const request = await lastGraphQLRequest();
    expect(request?.headers).toMatchObject({ authorization: "Bearer [redacted]", "content-type": "application/json" });
    expect(Object.keys(request?.body as object)).toEqual(["query"]);
  });

  it.each([
    [
      "errors beside data: the first error's message",
      () => reply(200, { data: { myCircles: [] }, errors: [{ message: "partial failure" }] }),
      "partial failure",
    ],
    ["an empty errors list and no data", () => reply(200, { errors: [] }), "empty GraphQL response (status 200)"],
    ["null data on an HTTP error", () => reply(502, { data: null }), "empty GraphQL response (status 502)"],
    [
      "the service refusing the token (401)",
      () => {
        client = new GraphQLClient(client.endpoint, () => "not-a-token");
      },
      "Unauthorized",
    ],
  ])("fails with VoramGraphQLError on %s", async (_name, arrange, message) => {
    await arrange();
    const error = await client.execute(documents.MyCircles).catch((e: unknown) => e);
    expect(error).toBeInstanceOf(VoramGraphQLError);
    expect((error as VoramGraphQLError).message).toBe(message);
    expect((error as VoramGraphQLError).name).toBe("VoramGraphQLError");
  });

  it("keeps the errors as received", async () => {
    const errors = [{ message: "first", path: ["myCircles"] }, { message: "second" }];
    await reply(200, { errors });
    await expect(client.execute(documents.MyCircles)).rejects.toMatchObject({ errors });
  });

  it("fails with the JSON parser's error on a body that is not JSON", async () => {
    await fake.fail({ service: "graphql", path: "/graphql", status: 502, text: "<html>Bad gateway</html>" });
    await expect(client.execute(documents.MyCircles)).rejects.toBeInstanceOf(SyntaxError);
  });

  it("sends nothing without a token", async () => {
    const noToken = new GraphQLClient(client.endpoint, () => {
      throw new VoramSDKError("No access token. Call setTokens() or login first.");
    });
    await expect(noToken.execute(documents.MyCircles)).rejects.toThrow(
      "No access token. Call setTokens() or login first.",
    );
    expect(await lastGraphQLRequest()).toBeUndefined();
  });
});

describe("wrappers send", () => {
  it.each<[string, () => Promise<unknown>, string, Record<string, unknown>]>([
    [
      "UnifiedFeed: first 5, no filters",
      () => gql.unifiedFeed(client, "HOME"),
      "UnifiedFeed",
      { first: 5, surface: "HOME" },
    ],
    [
      "PostComments: limit 30, no sort",
      () => gql.postComments(client, "bbbbbbbb-0000-4000-8000-000000000001"),
      "PostComments",
      { postId: "bbbbbbbb-0000-4000-8000-000000000001", limit: 30, offset: 0 },
    ],
    ["Games: an empty object", () => gql.games(client), "Games", {}],
    ["SearchGames: limit 24", () => gql.searchGames(client, "val"), "SearchGames", { query: "val", limit: 24 }],
    [
      "FlareFeed without a game: an empty filter",
      () => gql.flareFeed(client),
      "FlareFeed",
      { filter: {}, limit: 30, offset: 0 },
    ],
    [
      "FlareFeed with a game",
      () => gql.flareFeed(client, VALORANT),
      "FlareFeed",
      { filter: { gameId: VALORANT }, limit: 30, offset: 0 },
    ],
    [
      "CircleMembers: limit 50",
      () => gql.circleMembers(client, NIGHT_OWLS),
      "CircleMembers",
      { circleId: NIGHT_OWLS, limit: 50, offset: 0 },
    ],
    [
      "UpdateCircle: only the given change",
      () => gql.updateCircle(client, NIGHT_OWLS, { avatarUrl: "https://cdn.voram.test/c.png" }),
      "UpdateCircle",
      { id: NIGHT_OWLS, avatarUrl: "https://cdn.voram.test/c.png" },
    ],
    [
      "ProfileXpHistory: limit 50, no offset",
      () => gql.profileXpHistory(client, ADA),
      "ProfileXpHistory",
      { userId: ADA, limit: 50 },
    ],
    [
      "moments tab",
      () => gql.fetchProfilePosts(client, ADA, "moments"),
      "ProfileMoments",
      { userId: ADA, first: 20, after: null },
    ],
    [
      "saved tab",
      () => gql.fetchProfilePosts(client, ADA, "saved", "abc"),
      "ProfileSaved",
      { userId: ADA, first: 20, after: "abc" },
    ],
    [
      "likes tab",
      () => gql.fetchProfilePosts(client, ADA, "likes"),
      "ProfileLikes",
      { userId: ADA, first: 20, after: null },
    ],
    [
      "an unknown tab: the likes",
      () => gql.fetchProfilePosts(client, ADA, "reposts"),
      "ProfileLikes",
      { userId: ADA, first: 20, after: null },
    ],
    [
      "followers",
      () => gql.fetchPeople(client, ADA, "followers"),
      "ProfileFollowers",
      { userId: ADA, limit: 50, offset: 0 },
    ],
    [
      "following, for any other list",
      () => gql.fetchPeople(client, ADA, "whoever"),
      "ProfileFollowing",
      { userId: ADA, limit: 50, offset: 0 },
    ],
    ["friends", () => gql.fetchPeople(client, ADA, "friends", 200), "Friends", { limit: 200, offset: 0 }],
    ["unfollow", () => gql.setFollowing(client, NYX, false), "UnfollowUser", { userId: NYX }],
    [
      "unlike",
      () => gql.setPostLiked(client, "bbbbbbbb-0000-4000-8000-000000000001", false, "req-1"),
      "UnlikePost",
      { postId: "bbbbbbbb-0000-4000-8000-000000000001" },
    ],
    [
      "save",
      () => gql.setPostSaved(client, "bbbbbbbb-0000-4000-8000-000000000001", true, "req-1"),
      "SavePost",
      { postId: "bbbbbbbb-0000-4000-8000-000000000001", requestId: "req-1" },
    ],
    [
      "ConnectAccount: no scopes",
      () => gql.connectAccount(client, "riot", "pc"),
      "ConnectAccount",
      { provider: "riot", platform: "pc", scopes: [] },
    ],
    [
      "UpdateGameProfile",
      () => gql.updateGameProfile(client, VALORANT, false),
      "UpdateGameProfile",
      { input: { gameId: VALORANT, lookingForGroup: false } },
    ],
    ["RefreshGameRanks: an empty object", () => gql.refreshGameRanks(client), "RefreshGameRanks", {}],
    [
      "CreateFlare: LFG on PC for anyone, nothing else",
      () =>
        gql.createFlare(client, {
          title: "Duo",
          gameId: VALORANT,
          maxParticipants: 2,
          requiresMic: true,
          extra: "dropped",
        } as gql.NewFlare),
      "CreateFlare",
      {
        input: {
          title: "Duo",
          gameId: VALORANT,
          platform: "PC",
          genderFilter: "ANY",
          maxParticipants: 2,
          mode: "LFG",
          requiresMic: true,
        },
      },
    ],
  ])("%s", async (_name, call, operationName, variables) => {
    await call();
    const request = await lastGraphQLRequest();
    expect(request?.operationName).toBe(operationName);
    expect((request?.body as { variables: unknown }).variables).toEqual(variables);
  });
});

describe("wrappers shape", () => {
  const replyWith = (operationName: string, data: unknown) =>
    fake.fail({ service: "graphql", path: "/graphql", operationName, status: 200, body: { data } });

  it("gives a feed card without a creator `creator: null` and passes other cards untouched", async () => {
    const pymk = {
      __typename: "PymkCardGql",
      userId: NYX,
      username: "nyx",
      displayName: "Nyx",
      pymkAvatarUrl: null,
      followerCount: 3,
      reason: "x",
    };
    const moment = { __typename: "MomentCardGql", postId: "p1", caption: "hi" };
    const flare = { __typename: "FlareCardGql", flareId: "f1", creator: { id: NYX } };
    await replyWith("UnifiedFeed", {
      unifiedFeed: {
        requestId: "r1",
        pageInfo: { hasNextPage: false, endCursor: null },
        edges: [
          { cursor: "a", node: moment },
          { cursor: "b", node: pymk },
          { cursor: "c", node: flare },
        ],
      },
    });
    const page = await gql.unifiedFeed(client, "HOME");
    expect(page.edges.map((e) => e.node)).toEqual([{ ...moment, creator: null }, pymk, flare]);
    expect(page.edges[1]?.node).not.toHaveProperty("creator");
  });

  it("lists the other side of each friendship in reply order, skipping a missing side", async () => {
    const user = (id: string) => ({ id, username: id });
    await replyWith("Friends", {
      friends: [
        { user1Id: ADA, user2Id: "B", user1: user(ADA), user2: user("B") },
        { user1Id: "C", user2Id: ADA, user1: user("C"), user2: user(ADA) },
        { user1Id: ADA, user2Id: "D", user1: user(ADA), user2: null },
      ],
    });
    expect((await gql.fetchPeople(client, ADA, "friends")).map((u) => u.id)).toEqual(["B", "C"]);
  });

  it.each([
    ["Profile", () => gql.profile(client, ADA), { profile: null }, "profile not found"],
    [
      "OnboardingStatus",
      () => gql.onboardingStatus(client, ADA),
      { user: null },
      "roster user not provisioned yet not found",
    ],
  ])("fails %s on a null root with its own text", async (operationName, call, data, message) => {
    await replyWith(operationName, data);
    const error = await call().catch((e: unknown) => e);
    expect(error).toBeInstanceOf(VoramGraphQLError);
    expect((error as Error).message).toBe(message);
  });

  it.each([
    ["a null profile", { profile: null }],
    ["a null connection", { profile: { id: ADA, likedPosts: null } }],
  ])("gives an empty page of profile posts for %s", async (_name, data) => {
    await replyWith("ProfileLikes", data);
    expect(await gql.fetchProfilePosts(client, ADA, "likes")).toEqual({
      posts: [],
      endCursor: null,
      hasNextPage: false,
    });
  });

  it("drops addedBy from memberships and reads what the seeded world holds", async () => {
    const members = await gql.circleMembers(client, NIGHT_OWLS);
    expect(members.map((m) => m.user?.username)).toEqual(["ada", "nyx", "kestrel"]);
    expect(members[1]).not.toHaveProperty("addedBy");
    const { posts, hasNextPage } = await gql.fetchProfilePosts(client, ADA, "moments", null, 1);
    expect([posts.map((p) => p.caption), hasNextPage]).toEqual([["Finally Diamond!"], true]);
  });
});
