/**
 * The typed wrappers the screens call: each fills its document's variables (always sending an
 * object), calls `execute` and shapes the result. Defaults here are the screens' and may differ
 * from the documents' own.
 */
import type { GraphQLClient } from "./client";
import * as doc from "./documents";
import type { CircleChanges, CircleMemberReply, CreateCircleVariables, UpdateProfileInput } from "./documents";
import type { FeedSurfaceGql } from "./enums";
import type { CircleMember, FeedPage, Post, PostConnection, PublicUser } from "./types";
import { required } from "./required";

export * from "./accountWrappers";

function definedOnly<T extends object>(record: T): Partial<T> {
  return Object.fromEntries(Object.entries(record).filter(([, value]) => value !== undefined)) as Partial<T>;
}

// Feed, posts and comments

/** Never sends filters. Moment and flare cards without a creator get `creator: null`. */
export async function unifiedFeed(
  client: GraphQLClient,
  surface: FeedSurfaceGql,
  after?: string | null,
  first = 5,
): Promise<FeedPage> {
  const { unifiedFeed: page } = await client.execute(doc.UnifiedFeed, { first, after, surface });
  return {
    requestId: page.requestId,
    pageInfo: page.pageInfo,
    // A missing node passes through untouched: the feed store drops malformed edges one by one.
    edges: page.edges.map((edge) =>
      edge?.node?.__typename === "MomentCardGql" || edge?.node?.__typename === "FlareCardGql"
        ? { ...edge, node: { ...edge.node, creator: edge.node.creator ?? null } }
        : edge,
    ),
  };
}

export async function setPostLiked(client: GraphQLClient, postId: string, liked: boolean, requestId?: string | null) {
  return liked
    ? (await client.execute(doc.LikePost, { postId, requestId })).likePost
    : (await client.execute(doc.UnlikePost, { postId })).unlikePost;
}

export async function setPostSaved(client: GraphQLClient, postId: string, saved: boolean, requestId?: string | null) {
  return saved
    ? (await client.execute(doc.SavePost, { postId, requestId })).savePost
    : (await client.execute(doc.UnsavePost, { postId })).unsavePost;
}

export async function sharePost(
  client: GraphQLClient,
  postId: string,
  shareType: number,
  targetUserId?: string | null,
) {
  return (await client.execute(doc.SharePost, { postId, shareType, targetUserId })).sharePost;
}

/** Never sends sort: the service's own order applies. */
export async function postComments(client: GraphQLClient, postId: string, limit = 30, offset = 0) {
  return (await client.execute(doc.PostComments, { postId, limit, offset })).postComments;
}

export async function createComment(client: GraphQLClient, postId: string, content: string) {
  return (await client.execute(doc.CreateComment, { input: { postId, content } })).createComment;
}

// Flares and games

export async function games(client: GraphQLClient) {
  return (await client.execute(doc.Games, {})).games;
}

export async function searchGames(client: GraphQLClient, query: string, limit = 24) {
  return (await client.execute(doc.SearchGames, { query, limit })).searchGames;
}

/** Without a game the filter is an empty object, never null. */
export async function flareFeed(client: GraphQLClient, gameId?: string | null, limit = 30, offset = 0) {
  const filter = gameId ? { gameId } : {};
  return (await client.execute(doc.FlareFeed, { filter, limit, offset })).flareFeed;
}

export async function myFlares(client: GraphQLClient) {
  return (await client.execute(doc.MyFlares, {})).myFlares;
}

export async function joinFlare(client: GraphQLClient, flareId: string): Promise<boolean> {
  return (await client.execute(doc.JoinFlare, { flareId })).joinFlare.success;
}

export async function leaveFlare(client: GraphQLClient, flareId: string): Promise<void> {
  await client.execute(doc.LeaveFlare, { flareId });
}

export interface NewFlare {
  title: string;
  description?: string | null;
  gameId: string;
  maxParticipants: number;
  requiresMic: boolean;
  expiresAt?: string | null;
}

/** Looking for a group on PC, open to anyone; other members of `flare` are not sent. */
export async function createFlare(client: GraphQLClient, flare: NewFlare) {
  const { title, description, gameId, maxParticipants, requiresMic, expiresAt } = flare;
  const input = {
    title,
    description,
    gameId,
    platform: "PC",
    genderFilter: "ANY",
    maxParticipants,
    mode: "LFG",
    requiresMic,
    expiresAt,
  } as const;
  return (await client.execute(doc.CreateFlare, { input })).createFlare;
}

// Circles

function membership({ circleId, userId, role, addedAt, user }: CircleMemberReply): CircleMember {
  return { circleId, userId, role, addedAt, user: user ?? null };
}

export async function myCircles(client: GraphQLClient) {
  return (await client.execute(doc.MyCircles, {})).myCircles;
}

export async function circleMembers(
  client: GraphQLClient,
  circleId: string,
  limit = 50,
  offset = 0,
): Promise<CircleMember[]> {
  return (await client.execute(doc.CircleMembers, { circleId, limit, offset })).circleMembers.map(membership);
}

export async function createCircle(client: GraphQLClient, variables: CreateCircleVariables) {
  return (await client.execute(doc.CreateCircle, variables)).createCircle;
}

/** Sends only the changes given. */
export async function updateCircle(client: GraphQLClient, id: string, changes: CircleChanges) {
  const { name, emoji, color, avatarUrl } = changes;
  return (await client.execute(doc.UpdateCircle, { id, ...definedOnly({ name, emoji, color, avatarUrl }) }))
    .updateCircle;
}

export async function deleteCircle(client: GraphQLClient, id: string): Promise<void> {
  await client.execute(doc.DeleteCircle, { id });
}

export async function addCircleMember(client: GraphQLClient, circleId: string, userId: string): Promise<CircleMember> {
  return membership((await client.execute(doc.AddCircleMember, { circleId, userId })).addCircleMember);
}

export async function removeCircleMember(client: GraphQLClient, circleId: string, userId: string): Promise<void> {
  await client.execute(doc.RemoveCircleMember, { circleId, userId });
}

export async function uploadStatus(client: GraphQLClient, uploadId: string) {
  const { status, optimizedUrls } = (await client.execute(doc.UploadStatus, { uploadId })).uploadStatus;
  return { status, optimizedUrls };
}

// Profile

export async function profile(client: GraphQLClient, userId: string) {
  return required((await client.execute(doc.Profile, { userId })).profile, "profile");
}

/** Never sends offset. */
export async function profileXpHistory(client: GraphQLClient, userId: string, limit = 50) {
  return (await client.execute(doc.ProfileXpHistory, { userId, limit })).profile?.xpHistory ?? [];
}

export interface ProfilePostsPage {
  posts: Post[];
  endCursor: string | null;
  hasNextPage: boolean;
}

/** "moments", "saved", or any other tab for the liked posts. */
export async function fetchProfilePosts(
  client: GraphQLClient,
  userId: string,
  tab: string,
  after: string | null = null,
  first = 20,
): Promise<ProfilePostsPage> {
  const variables = { userId, first, after };
  let connection: PostConnection | null | undefined;
  if (tab === "moments") connection = (await client.execute(doc.ProfileMoments, variables)).profile?.posts;
  else if (tab === "saved") connection = (await client.execute(doc.ProfileSaved, variables)).profile?.savedPosts;
  else connection = (await client.execute(doc.ProfileLikes, variables)).profile?.likedPosts;
  if (!connection) return { posts: [], endCursor: null, hasNextPage: false };
  return {
    posts: connection.edges.map((edge) => edge.node),
    endCursor: connection.pageInfo.endCursor ?? null,
    hasNextPage: connection.pageInfo.hasNextPage,
  };
}

export async function updateProfile(client: GraphQLClient, input: UpdateProfileInput): Promise<void> {
  await client.execute(doc.UpdateProfile, { input });
}

export async function updateGameProfile(
  client: GraphQLClient,
  gameId: string,
  lookingForGroup: boolean,
): Promise<boolean> {
  return (await client.execute(doc.UpdateGameProfile, { input: { gameId, lookingForGroup } })).updateGameProfile
    .lookingForGroup;
}

export async function refreshGameRanks(client: GraphQLClient): Promise<number> {
  return (await client.execute(doc.RefreshGameRanks, {})).refreshGameRanks.updatedCount;
}

/** `igdbIds` in the order the user chose them. */
export async function setFavoriteGames(client: GraphQLClient, igdbIds: number[]) {
  return (await client.execute(doc.SetFavoriteGames, { igdbIds })).setFavoriteGames;
}

/** `reason` is the number of one of the service's report reasons. */
export async function reportUser(
  client: GraphQLClient,
  userId: string,
  reason: number,
  description?: string | null,
): Promise<void> {
  await client.execute(doc.ReportUser, { input: { userId, reason, description } });
}

// Social graph

/**
 * "friends" lists the other side of each of the viewer's friendships (a missing side or
 * friendship skipped);
 * "followers" and any other list read the profile's followers or following.
 */
export async function fetchPeople(
  client: GraphQLClient,
  userId: string,
  list: string,
  limit = 50,
  offset = 0,
): Promise<PublicUser[]> {
  if (list === "friends") {
    const { friends } = await client.execute(doc.Friends, { limit, offset });
    // A malformed friendship is skipped, not taken for the whole list failing.
    return friends
      .map((friendship) => (friendship?.user1Id === userId ? friendship.user2 : friendship?.user1))
      .filter((user): user is PublicUser => user !== null && user !== undefined);
  }
  const variables = { userId, limit, offset };
  if (list === "followers") return (await client.execute(doc.ProfileFollowers, variables)).profile?.followers ?? [];
  return (await client.execute(doc.ProfileFollowing, variables)).profile?.following ?? [];
}

/** How many friends the screens that pick or name friends ask for at once. */
export const FRIENDS_LIMIT = 200;

/** The viewer's friends, the first FRIENDS_LIMIT of them. */
export const fetchFriends = (client: GraphQLClient, viewerId: string): Promise<PublicUser[]> =>
  fetchPeople(client, viewerId, "friends", FRIENDS_LIMIT, 0);

export async function setFollowing(client: GraphQLClient, userId: string, follow: boolean): Promise<boolean> {
  return follow
    ? (await client.execute(doc.FollowUser, { userId })).followUser.following
    : (await client.execute(doc.UnfollowUser, { userId })).unfollowUser.following;
}

// Connected game accounts

/** Asks for no scopes: the service decides what it needs for the provider. */
export async function connectAccount(client: GraphQLClient, provider: string, platform: string) {
  const { authorizeUrl, state } = (await client.execute(doc.ConnectAccount, { provider, platform, scopes: [] }))
    .connectAccount;
  return { authorizeUrl, state };
}

export async function completeConnectAccount(
  client: GraphQLClient,
  provider: string,
  code: string,
  state: string,
): Promise<void> {
  await client.execute(doc.CompleteConnectAccount, { provider, code, state });
}

export async function disconnectAccount(client: GraphQLClient, provider: string): Promise<boolean> {
  return (await client.execute(doc.DisconnectAccount, { provider })).disconnectAccount.success;
}
