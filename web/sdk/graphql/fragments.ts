/**
 * The seven fragments of the catalogue, and `gqlDocument`, which appends to an operation the
 * definition of every fragment it spreads (directly or through another fragment), once each.
 */

const FRAGMENTS: Readonly<Record<string, string>> = {
  CircleFields: `
fragment CircleFields on CircleResponse {
  id
  ownerId
  name
  emoji
  color
  avatarUrl
  memberCount
  totalDrops
  totalDropMinutes
  totalMessages
  createdAt
  updatedAt
}`,
  CommentFields: `
fragment CommentFields on CommentGql {
  id
  postId
  userId
  parentId
  content
  likeCount
  replyCount
  mediaType
  mediaUrl
  mediaWidth
  mediaHeight
  mediaPreviewUrl
  tenorGifId
  isPinned
  isDeleted
  createdAt
  author {
    id
    username
    displayName
    avatarUrl
    verified
  }
}`,
  FlareFields: `
fragment FlareFields on FlareObject {
  id
  creatorId
  title
  description
  gameId
  gameModeId
  platform
  region
  language
  minSkillLevel
  maxSkillLevel
  minLevel
  minAge
  maxAge
  genderFilter
  preferredPlaytimes
  minInternetSpeed
  rankMinKey
  rankMinTier
  rankMaxKey
  rankMaxTier
  requiredRoles
  requiresMic
  requiresVerifiedRank
  playstyle
  selectedModeKey
  maxParticipants
  currentParticipants
  mode
  startsAt
  expiresAt
  isRecurring
  recurrenceRule
  isStreamEvent
  isMentorEvent
  streamUrl
  circleId
  status
  dropId
  createdAt
  updatedAt
}`,
  PublicUserFields: `
fragment PublicUserFields on PublicUser {
  id
  username
  displayName
  avatarUrl
  verified
  level
  isFollowedByMe
  followsMe
  isFriend
}`,
  PostFields: `
fragment PostFields on PostGql {
  id
  creatorId
  contentType
  caption
  status
  visibility
  category
  gameId
  gameName
  likeCount
  commentCount
  saveCount
  shareCount
  viewCount
  distributionPhase
  isLandscape
  originalAspectRatio
  backgroundStyle
  isDailyMoment
  createdAt
  publishedAt
  updatedAt
  media {
    id
    mediaType
    processedUrl
    thumbnailUrl
    originalUrl
    width
    height
    durationSeconds
    isLandscape
    processingStatus
    sortOrder
  }
  friendsWhoLiked {
    ...PublicUserFields
  }
  userTopics
}`,
  UserBasicFields: `
fragment UserBasicFields on User {
  id
  username
  displayName
  avatarUrl
  isOnline
  status
  verified
  premium
  level
  xp
  subscriptionTier
  trustBadge
}`,
  UserFullFields: `
fragment UserFullFields on User {
  ...UserBasicFields
  usernameLastChangedAt
  email
  bio
  bannerUrl
  provider
  onboardingCompleted
  birthDate
  isTeen
  teenRestrictionsActive
  parentSupervisionId
  compositeTrustScore
  verificationLevel
  lastProofOfLife
  proofOfLifeScore
  verifiedMediaCount
  aiGeneratedContentRatio
  lastVerifiedContentAt
  reputation
  followerCount
  followingCount
  friendCount
  lastActiveAt
  activityStatusEnabled
  isBanned
  banReason
  banExpiresAt
  bannedAt
  bannedBy
  accountStatus
  suspendedAt
  suspendedUntil
  suspendedBy
  suspendedReason
  deactivatedAt
  deactivatedByUser
  deletedAt
  deletedBy
  deletionReason
  language
  timezone
  createdAt
  updatedAt
  lastLoginAt
}`,
};

/** A document's printed text, carrying the types of its data and variables for `execute`. */
export type Document<TData, TVariables = Record<string, never>> = string & {
  readonly __data?: TData;
  readonly __variables?: TVariables;
};

export function gqlDocument<TData, TVariables = Record<string, never>>(operation: string): Document<TData, TVariables> {
  const needed: string[] = [];
  const pending = spreadFragments(operation);
  while (pending.length > 0) {
    const name = pending.shift() as string;
    if (needed.includes(name)) continue;
    const definition = FRAGMENTS[name];
    if (definition === undefined) throw new Error(`unknown fragment ${name}`);
    needed.push(name);
    pending.push(...spreadFragments(definition));
  }
  return [operation.trim(), ...needed.map((name) => (FRAGMENTS[name] as string).trim())].join("\n\n") as Document<
    TData,
    TVariables
  >;
}

/** Names spread with "...Name"; inline fragments ("... on Type") are not spreads. */
function spreadFragments(text: string): string[] {
  return [...text.matchAll(/\.\.\.\s*([_A-Za-z][_0-9A-Za-z]*)/g)]
    .map((match) => match[1] as string)
    .filter((name) => name !== "on");
}
