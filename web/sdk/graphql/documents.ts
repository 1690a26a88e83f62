/**
 * The catalogue: every document the screens send (the upload client holds its own five). Names,
 * variables, root fields, arguments, aliases and selections are the wire contract with the
 * service; each document carries the fragments it spreads.
 */
import type { CommentSortGql, FeedSurfaceGql, FlareMode, GenderFilter, Platform } from "./enums";
import { gqlDocument } from "./fragments";
import type {
  Circle,
  Comment,
  ConnectedAccount,
  FeedPage,
  Flare,
  Friendship,
  Game,
  GameSummary,
  PostConnection,
  Profile as ProfileData,
  PublicUser,
  UploadState,
  XpEvent,
} from "./types";

export * from "./accountDocuments";

export interface CreateFlareInput {
  title: string;
  description?: string | null;
  gameId: string;
  platform: Platform;
  genderFilter: GenderFilter;
  maxParticipants: number;
  mode: FlareMode;
  requiresMic: boolean;
  expiresAt?: string | null;
}

export interface CreateCircleVariables {
  name: string;
  emoji?: string | null;
  color?: string | null;
  memberIds: string[];
}

export interface CircleChanges {
  name?: string | null;
  emoji?: string | null;
  color?: string | null;
  avatarUrl?: string | null;
}

export interface UpdateProfileInput {
  displayName?: string | null;
  bio?: string | null;
  avatarUrl?: string | null;
  bannerUrl?: string | null;
  language?: string | null;
  timezone?: string | null;
}

export interface ProfilePostsVariables {
  userId: string;
  first?: number | null;
  after?: string | null;
}

/** A membership as the documents select it (`addedBy` included). */
export interface CircleMemberReply {
  circleId: string;
  userId: string;
  role: string;
  addedAt: string;
  addedBy: string | null;
  user: PublicUser | null;
}

// Feed, posts and comments
export const UnifiedFeed = gqlDocument<
  { unifiedFeed: FeedPage },
  { first?: number; after?: string | null; filters?: Record<string, unknown> | null; surface?: FeedSurfaceGql }
>(`
query UnifiedFeed($first: Int! = 20, $after: String, $filters: UnifiedFeedFilterInput, $surface: FeedSurfaceGql! = HOME) {
  unifiedFeed(first: $first, after: $after, filters: $filters, surface: $surface) {
    requestId
    pageInfo {
      hasNextPage
      endCursor
    }
    edges {
      cursor
      node {
        __typename
        ... on MomentCardGql {
          postId
          creatorId
          contentType
          caption
          category
          momentGameId: gameId
          gameName
          likeCount
          commentCount
          saveCount
          shareCount
          viewCount
          isLandscape
          createdAt
          reason
          likedByViewer
          savedByViewer
          media {
            id
            mediaType
            url
            thumbnailUrl
            width
            height
            durationSeconds
            isLandscape
            sortOrder
          }
          creator {
            ...PublicUserFields
          }
        }
        ... on FlareCardGql {
          flareId
          creatorId
          title
          description
          flareGameId: gameId
          maxParticipants
          currentParticipants
          slotsRemaining
          startsAt
          expiresAt
          requiresMic
          reason
          creator {
            ...PublicUserFields
          }
        }
        ... on PymkCardGql {
          userId
          username
          displayName
          pymkAvatarUrl: avatarUrl
          followerCount
          reason
        }
        ... on AdCardGql {
          adId
          campaignId
          creativeType
          headline
          mediaUrl
          ctaText
          ctaUrl
          reason
        }
      }
    }
  }
}
`);
export const LikePost = gqlDocument<{ likePost: boolean }, { postId: string; requestId?: string | null }>(`
mutation LikePost($postId: ID!, $requestId: String) {
  likePost(postId: $postId, requestId: $requestId)
}
`);
export const UnlikePost = gqlDocument<{ unlikePost: boolean }, { postId: string }>(`
mutation UnlikePost($postId: ID!) {
  unlikePost(postId: $postId)
}
`);
export const SavePost = gqlDocument<{ savePost: boolean }, { postId: string; requestId?: string | null }>(`
mutation SavePost($postId: ID!, $requestId: String) {
  savePost(postId: $postId, requestId: $requestId)
}
`);
export const UnsavePost = gqlDocument<{ unsavePost: boolean }, { postId: string }>(`
mutation UnsavePost($postId: ID!) {
  unsavePost(postId: $postId)
}
`);
export const SharePost = gqlDocument<
  { sharePost: unknown },
  { postId: string; shareType: number; targetUserId?: string | null }
>(`
mutation SharePost($postId: ID!, $shareType: Int!, $targetUserId: ID) {
  sharePost(postId: $postId, shareType: $shareType, targetUserId: $targetUserId)
}
`);
export const PostComments = gqlDocument<
  { postComments: Comment[] },
  { postId: string; limit?: number; offset?: number; sort?: CommentSortGql }
>(`
query PostComments($postId: ID!, $limit: Int! = 20, $offset: Int! = 0, $sort: CommentSortGql! = TOP) {
  postComments(postId: $postId, limit: $limit, offset: $offset, sort: $sort) {
    ...CommentFields
  }
}
`);
export const CreateComment = gqlDocument<{ createComment: Comment }, { input: { postId: string; content: string } }>(`
mutation CreateComment($input: CreateCommentInput!) {
  createComment(input: $input) {
    ...CommentFields
  }
}
`);

// Flares and games
export const Games = gqlDocument<{ games: Game[] }, { search?: string | null }>(`
query Games($search: String) {
  games(search: $search) {
    id
    igdbId
    name
    slug
    iconUrl
    coverUrl
    bannerUrl
    category
    genres
    platforms
    isActive
    isPopular
    playerCount
    createdAt
  }
}
`);
export const SearchGames = gqlDocument<{ searchGames: GameSummary[] }, { query: string; limit?: number | null }>(`
query SearchGames($query: String!, $limit: Int) {
  searchGames(query: $query, limit: $limit) {
    igdbId
    name
    slug
    coverUrl
  }
}
`);
export const FlareFeed = gqlDocument<
  { flareFeed: Flare[] },
  { filter: { gameId?: string }; limit?: number | null; offset?: number | null }
>(`
query FlareFeed($filter: FlareFeedFilter!, $limit: Int, $offset: Int) {
  flareFeed(filter: $filter, limit: $limit, offset: $offset) {
    ...FlareFields
  }
}
`);
export const MyFlares = gqlDocument<{ myFlares: Flare[] }>(`
query MyFlares {
  myFlares {
    ...FlareFields
  }
}
`);
export const JoinFlare = gqlDocument<
  { joinFlare: { success: boolean; flareId: string; userId: string } },
  { flareId: string }
>(`
mutation JoinFlare($flareId: UUID!) {
  joinFlare(flareId: $flareId) {
    success
    flareId
    userId
  }
}
`);
export const LeaveFlare = gqlDocument<{ leaveFlare: { success: boolean } }, { flareId: string }>(`
mutation LeaveFlare($flareId: UUID!) {
  leaveFlare(flareId: $flareId) {
    success
  }
}
`);
export const CreateFlare = gqlDocument<{ createFlare: Flare }, { input: CreateFlareInput }>(`
mutation CreateFlare($input: CreateFlareInput!) {
  createFlare(input: $input) {
    ...FlareFields
  }
}
`);

// Circles
export const MyCircles = gqlDocument<{ myCircles: Circle[] }>(`
query MyCircles {
  myCircles {
    ...CircleFields
  }
}
`);
export const CircleMembers = gqlDocument<
  { circleMembers: CircleMemberReply[] },
  { circleId: string; limit: number; offset: number }
>(`
query CircleMembers($circleId: UUID!, $limit: Int!, $offset: Int!) {
  circleMembers(circleId: $circleId, limit: $limit, offset: $offset) {
    circleId
    userId
    role
    addedAt
    addedBy
    user {
      ...PublicUserFields
    }
  }
}
`);
export const CreateCircle = gqlDocument<{ createCircle: Circle }, CreateCircleVariables>(`
mutation CreateCircle($name: String!, $emoji: String, $color: String, $memberIds: [UUID!]!) {
  createCircle(name: $name, emoji: $emoji, color: $color, memberIds: $memberIds) {
    ...CircleFields
  }
}
`);
export const UpdateCircle = gqlDocument<{ updateCircle: Circle }, { id: string } & CircleChanges>(`
mutation UpdateCircle($id: UUID!, $name: String, $emoji: String, $color: String, $avatarUrl: String) {
  updateCircle(id: $id, name: $name, emoji: $emoji, color: $color, avatarUrl: $avatarUrl) {
    ...CircleFields
  }
}
`);
export const DeleteCircle = gqlDocument<{ deleteCircle: { success: boolean } }, { id: string }>(`
mutation DeleteCircle($id: UUID!) {
  deleteCircle(id: $id) {
    success
  }
}
`);
export const AddCircleMember = gqlDocument<
  { addCircleMember: CircleMemberReply },
  { circleId: string; userId: string }
>(`
mutation AddCircleMember($circleId: UUID!, $userId: UUID!) {
  addCircleMember(circleId: $circleId, userId: $userId) {
    circleId
    userId
    role
    addedAt
    addedBy
    user {
      ...PublicUserFields
    }
  }
}
`);
export const RemoveCircleMember = gqlDocument<
  { removeCircleMember: { success: boolean } },
  { circleId: string; userId: string }
>(`
mutation RemoveCircleMember($circleId: UUID!, $userId: UUID!) {
  removeCircleMember(circleId: $circleId, userId: $userId) {
    success
  }
}
`);
export const UploadStatus = gqlDocument<{ uploadStatus: UploadState }, { uploadId: string }>(`
query UploadStatus($uploadId: ID!) {
  uploadStatus(uploadId: $uploadId) {
    uploadId
    status
    optimizedUrls
  }
}
`);

// Profile
export const Profile = gqlDocument<{ profile: ProfileData | null }, { userId: string }>(`
query Profile($userId: UUID!) {
  profile(userId: $userId) {
    id
    username
    displayName
    bio
    avatarUrl
    bannerUrl
    verified
    language
    timezone
    preferredPlaytimes
    isFollowedByMe
    followsMe
    isFriend
    followerCount
    followingCount
    friendCount
    momentCount
    compositeTrustScore
    createdAt
    favoriteGames {
      igdbId
      name
      slug
      coverUrl
    }
    gamingCv {
      level
      totalXp
      currentStreak
      longestStreak
      memberSince
      gameProfiles {
        id
        gameId
        gameName
        gameIconUrl
        gameCoverUrl
        gameBannerUrl
        rankDisplay
        rankSource
        rankSourceProvider
        rankSourceAccountId
        rankUpdatedAt
        lookingForGroup
        totalHours
        matchesPlayed
        winRatePercent
        kdaRatio
        preferredRoles
        preferredModes
        lastPlayedAt
      }
      dropStats {
        totalDrops
        ratingPercentage
        favoriteDropGame
      }
    }
    circles {
      id
      name
      emoji
      memberCount
    }
    connections {
      id
      provider
      username
      avatarUrl
      isVerified
      status
    }
    achievements {
      achievementKey
      displayName
      description
      tier
      category
      iconUrl
      xpReward
      earned
      currentValue
      requirementValue
    }
  }
}
`);
export const ProfileXpHistory = gqlDocument<
  { profile: { id: string; xpHistory: XpEvent[] | null } | null },
  { userId: string; limit?: number | null; offset?: number | null }
>(`
query ProfileXpHistory($userId: UUID!, $limit: Int, $offset: Int) {
  profile(userId: $userId) {
    id
    xpHistory(limit: $limit, offset: $offset) {
      id
      activityKey
      displayName
      awardedXp
      userLevelAtTime
      reason
      awardedAt
    }
  }
}
`);
/** The three post lists of a profile differ only in the name and the connection they read. */
function profilePosts<TField extends string>(operation: string, field: TField) {
  return gqlDocument<
    { profile: ({ id: string } & { [F in TField]: PostConnection | null }) | null },
    ProfilePostsVariables
  >(`
query ${operation}($userId: UUID!, $first: Int, $after: String) {
  profile(userId: $userId) {
    id
    ${field}(first: $first, after: $after) {
      edges {
        cursor
        node {
          ...PostFields
        }
      }
      pageInfo {
        hasNextPage
        endCursor
      }
    }
  }
}
`);
}
export const ProfileMoments = profilePosts("ProfileMoments", "posts");
export const ProfileSaved = profilePosts("ProfileSaved", "savedPosts");
export const ProfileLikes = profilePosts("ProfileLikes", "likedPosts");
export const UpdateProfile = gqlDocument<
  {
    updateProfile: {
      id: string;
      displayName: string | null;
      bio: string | null;
      avatarUrl: string | null;
      bannerUrl: string | null;
      language: string | null;
      timezone: string | null;
    };
  },
  { input: UpdateProfileInput }
>(`
mutation UpdateProfile($input: UpdateProfileInput!) {
  updateProfile(input: $input) {
    id
    displayName
    bio
    avatarUrl
    bannerUrl
    language
    timezone
  }
}
`);
export const UpdateGameProfile = gqlDocument<
  {
    updateGameProfile: {
      id: string;
      gameId: string;
      preferredRoles: string[];
      preferredModes: string[];
      lookingForGroup: boolean;
    };
  },
  { input: { gameId: string; lookingForGroup?: boolean } }
>(`
mutation UpdateGameProfile($input: UpdateGameProfileInput!) {
  updateGameProfile(input: $input) {
    id
    gameId
    preferredRoles
    preferredModes
    lookingForGroup
  }
}
`);
export const RefreshGameRanks = gqlDocument<{ refreshGameRanks: { updatedCount: number } }>(`
mutation RefreshGameRanks {
  refreshGameRanks {
    updatedCount
  }
}
`);
export const SetFavoriteGames = gqlDocument<{ setFavoriteGames: unknown }, { igdbIds: number[] }>(`
mutation SetFavoriteGames($igdbIds: [Int!]!) {
  setFavoriteGames(igdbIds: $igdbIds)
}
`);
export const ReportUser = gqlDocument<
  {
    reportUser: {
      id: string;
      targetType: string;
      targetId: string;
      reporterId: string;
      reason: number;
      description: string | null;
      createdAt: string;
    };
  },
  { input: { userId: string; reason: number; description?: string | null } }
>(`
mutation ReportUser($input: ReportUserInput!) {
  reportUser(input: $input) {
    id
    targetType
    targetId
    reporterId
    reason
    description
    createdAt
  }
}
`);

// Social graph
export const Friends = gqlDocument<{ friends: Friendship[] }, { limit: number; offset: number }>(`
query Friends($limit: Int!, $offset: Int!) {
  friends(limit: $limit, offset: $offset) {
    user1Id
    user2Id
    friendsSince
    source
    user1 {
      ...PublicUserFields
    }
    user2 {
      ...PublicUserFields
    }
  }
}
`);
export const ProfileFollowers = gqlDocument<
  { profile: { id: string; followers: PublicUser[] | null } | null },
  { userId: string; limit?: number | null; offset?: number | null }
>(`
query ProfileFollowers($userId: UUID!, $limit: Int, $offset: Int) {
  profile(userId: $userId) {
    id
    followers(limit: $limit, offset: $offset) {
      ...PublicUserFields
    }
  }
}
`);
export const ProfileFollowing = gqlDocument<
  { profile: { id: string; following: PublicUser[] | null } | null },
  { userId: string; limit?: number | null; offset?: number | null }
>(`
query ProfileFollowing($userId: UUID!, $limit: Int, $offset: Int) {
  profile(userId: $userId) {
    id
    following(limit: $limit, offset: $offset) {
      ...PublicUserFields
    }
  }
}
`);
export const FollowUser = gqlDocument<{ followUser: { following: boolean } }, { userId: string }>(`
mutation FollowUser($userId: UUID!) {
  followUser(userId: $userId) {
    following
  }
}
`);
export const UnfollowUser = gqlDocument<{ unfollowUser: { following: boolean } }, { userId: string }>(`
mutation UnfollowUser($userId: UUID!) {
  unfollowUser(userId: $userId) {
    following
  }
}
`);

// Connected game accounts
export const ConnectAccount = gqlDocument<
  { connectAccount: { authorizeUrl: string; state: string } },
  { provider: string; platform: string; scopes: string[] }
>(`
mutation ConnectAccount($provider: String!, $platform: String!, $scopes: [String!]!) {
  connectAccount(provider: $provider, platform: $platform, scopes: $scopes) {
    authorizeUrl
    state
  }
}
`);
export const CompleteConnectAccount = gqlDocument<
  { completeConnectAccount: ConnectedAccount },
  { provider: string; code: string; state: string }
>(`
mutation CompleteConnectAccount($provider: String!, $code: String!, $state: String!) {
  completeConnectAccount(provider: $provider, code: $code, state: $state) {
    id
    provider
    username
    avatarUrl
    isVerified
    status
  }
}
`);
export const DisconnectAccount = gqlDocument<{ disconnectAccount: { success: boolean } }, { provider: string }>(`
mutation DisconnectAccount($provider: String!) {
  disconnectAccount(provider: $provider) {
    success
  }
}
`);
