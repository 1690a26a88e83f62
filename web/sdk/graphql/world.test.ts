// The wrappers end to end against the fake's seeded world: what one call changes, the next reads.
import { beforeEach, describe, expect, it } from "vitest";
import { VoramGraphQLError } from "../errors";
import { useFakeService } from "../testing/fakeService";
import { GraphQLClient } from "./client";
import * as documents from "./documents";
import * as gql from "./wrappers";

const fake = useFakeService();
const ADA = "aaaaaaaa-0000-4000-8000-000000000001";
const NYX = "aaaaaaaa-0000-4000-8000-000000000002";
const ORBIT = "aaaaaaaa-0000-4000-8000-000000000005";
const NEWCOMER = "aaaaaaaa-0000-4000-8000-000000000007";
const FIRST_POST = "bbbbbbbb-0000-4000-8000-000000000001";
const OPEN_FLARE = "dddddddd-0000-4000-8000-000000000002";

let client: GraphQLClient;
beforeEach(async () => {
  const { access_token } = await fake.devSession();
  client = new GraphQLClient(fake.urls.graphql + "/graphql", () => access_token);
});

describe("the seeded world through the wrappers", () => {
  it("runs a circle's life: create, add, list, remove, delete", async () => {
    const circle = await gql.createCircle(client, { name: "Duo Queue", emoji: "🎯", color: null, memberIds: [NYX] });
    expect(circle).toMatchObject({ name: "Duo Queue", ownerId: ADA, memberCount: 2 });
    expect((await gql.addCircleMember(client, circle.id, ORBIT)).user?.username).toBe("orbit");
    await gql.removeCircleMember(client, circle.id, NYX);
    expect((await gql.circleMembers(client, circle.id)).map((m) => m.user?.username)).toEqual(["ada", "orbit"]);
    await gql.deleteCircle(client, circle.id);
    expect((await gql.myCircles(client)).map((c) => c.name)).toEqual(["Night Owls", "Rocket Rookies"]);
  });

  it("joins and leaves a flare, and posts one of its own", async () => {
    expect(await gql.joinFlare(client, OPEN_FLARE)).toBe(true);
    expect((await gql.myFlares(client)).map((f) => f.id)).toContain(OPEN_FLARE);
    await gql.leaveFlare(client, OPEN_FLARE);
    expect((await gql.myFlares(client)).map((f) => f.id)).not.toContain(OPEN_FLARE);
    const flare = await gql.createFlare(client, {
      title: "Late night ranked",
      gameId: "cccccccc-0000-4000-8000-000000000001",
      maxParticipants: 3,
      requiresMic: false,
    });
    expect(flare).toMatchObject({ mode: "LFG", platform: "PC", genderFilter: "ANY", currentParticipants: 1 });
  });

  it("likes, saves, shares and comments on a post", async () => {
    await gql.setPostLiked(client, FIRST_POST, false);
    await gql.setPostSaved(client, FIRST_POST, true, "req-1");
    expect(await gql.sharePost(client, FIRST_POST, 1)).toBe(true);
    await gql.createComment(client, FIRST_POST, "nice");
    const card = (await gql.unifiedFeed(client, "HOME")).edges[0]?.node;
    expect(card).toMatchObject({
      postId: FIRST_POST,
      likedByViewer: false,
      savedByViewer: true,
      shareCount: 1,
      commentCount: 3,
    });
    expect((await gql.postComments(client, FIRST_POST)).map((c) => c.content)).toContain("nice");
    expect((await gql.fetchProfilePosts(client, ADA, "saved")).posts.map((p) => p.id)).toEqual([FIRST_POST]);
  });

  it("edits the profile: follow, favourites, game profile, username, report", async () => {
    expect(await gql.setFollowing(client, ORBIT, true)).toBe(true);
    await gql.setFavoriteGames(client, [115, 126459]);
    expect(await gql.updateGameProfile(client, "cccccccc-0000-4000-8000-000000000002", true)).toBe(true);
    await gql.updateProfile(client, { bio: "Support main." });
    await gql.updateUsername(client, ADA, "ada_lv");
    await gql.reportUser(client, ORBIT, 0);
    const profile = await gql.profile(client, ADA);
    expect(profile).toMatchObject({ username: "ada_lv", bio: "Support main.", followingCount: 4 });
    expect(profile.favoriteGames.map((g) => g.name)).toEqual(["League of Legends", "Valorant"]);
    expect(await gql.usernameAvailable(client, "ada_lv")).toBe(true); // one's own name stays free to keep
    expect(await gql.usernameAvailable(client, "nyx")).toBe(false);
    await expect(gql.updateUsername(client, NYX, "x_x_x")).rejects.toBeInstanceOf(VoramGraphQLError);
  });

  it("links a game account through the consent redirect and unlinks it", async () => {
    const { authorizeUrl, state } = await gql.connectAccount(client, "epic", "pc");
    const callback = new URL((await fetch(authorizeUrl, { redirect: "manual" })).headers.get("location") ?? "");
    expect(callback.searchParams.get("state")).toBe(state);
    await expect(gql.completeConnectAccount(client, "epic", "forged", state)).rejects.toBeInstanceOf(VoramGraphQLError);
    const { authorizeUrl: again, state: state2 } = await gql.connectAccount(client, "epic", "pc");
    const code =
      new URL((await fetch(again, { redirect: "manual" })).headers.get("location") ?? "").searchParams.get("code") ??
      "";
    await gql.completeConnectAccount(client, "epic", code, state2);
    expect((await gql.profile(client, ADA)).connections.map((c) => c.provider)).toContain("epic");
    expect(await gql.disconnectAccount(client, "epic")).toBe(true);
  });

  it("answers the update check", async () => {
    const data = await client.execute(documents.DesktopUpdate, {
      installId: "i",
      currentVersion: "0.1.0-beta.7",
      os: "linux",
      arch: "x86_64",
      buildChannel: "stable",
    });
    expect(data.desktopUpdate).toEqual({ channel: "stable", minSupportedVersion: "0.1.0-beta.1" });
  });

  it("onboards the newcomer, who has no profile until then", async () => {
    expect(await gql.onboardingStatus(client, NEWCOMER)).toEqual({ onboardingCompleted: false, username: null });
    await expect(gql.profile(client, NEWCOMER)).rejects.toThrow("profile not found");
    const { access_token } = await fake.devSession(NEWCOMER);
    const newcomer = new GraphQLClient(client.endpoint, () => access_token);
    await expect(
      gql.completeOnboarding(newcomer, NEWCOMER, { username: "nyx", birthDate: "2004-05-06" }),
    ).rejects.toThrow("username is taken");
    await gql.completeOnboarding(newcomer, NEWCOMER, {
      username: "rookie",
      birthDate: "2004-05-06",
      displayName: null,
      bio: null,
    });
    expect(await gql.onboardingStatus(newcomer, NEWCOMER)).toEqual({ onboardingCompleted: true, username: "rookie" });
    expect((await gql.profile(newcomer, NEWCOMER)).displayName).toBe("rookie");
  });
});
