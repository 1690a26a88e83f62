/**
 * The shapes of what the catalogue's documents select. Ids and date-times travel as text;
 * nullable fields are those the service may leave empty.
 */
import type {
  ConnectionStatus,
  FlareMode,
  FlareStatus,
  FriendSource,
  GenderFilter,
  Platform,
  Playtime,
  RankSource,
  SkillLevel,
  TimeOfDay,
  TrustBadge,
  UserStatus,
} from "./enums";

type Id = string;
type DateTime = string;

export interface PageInfo {
  hasNextPage: boolean;
  endCursor: string | null;
}

export interface PublicUser {
  id: Id;
  username: string | null;
  displayName: string | null;
  avatarUrl: string | null;
  verified: boolean;
  level: number;
  isFollowedByMe: boolean;
  followsMe: boolean;
  isFriend: boolean;
}

export interface UserBasic {
  id: Id;
  username: string | null;
  displayName: string | null;
  avatarUrl: string | null;
  isOnline: boolean;
  status: UserStatus;
  verified: boolean;
  premium: boolean;
  level: number;
  xp: number;
  subscriptionTier: string | null;
  trustBadge: TrustBadge;
}

export interface UserFull extends UserBasic {
  usernameLastChangedAt: DateTime | null;
  email: string | null;
  bio: string | null;
  bannerUrl: string | null;
  provider: string | null;
  onboardingCompleted: boolean;
  birthDate: string | null;
  isTeen: boolean;
  teenRestrictionsActive: boolean;
  parentSupervisionId: Id | null;
  compositeTrustScore: number | null;
  verificationLevel: number;
  lastProofOfLife: DateTime | null;
  proofOfLifeScore: number | null;
  verifiedMediaCount: number;
  aiGeneratedContentRatio: number | null;
  lastVerifiedContentAt: DateTime | null;
  reputation: number;
  followerCount: number;
  followingCount: number;
  friendCount: number;
  lastActiveAt: DateTime | null;
  activityStatusEnabled: boolean;
  isBanned: boolean;
  banReason: string | null;
  banExpiresAt: DateTime | null;
  bannedAt: DateTime | null;
  bannedBy: Id | null;
  accountStatus: string;
  suspendedAt: DateTime | null;
  suspendedUntil: DateTime | null;
  suspendedBy: Id | null;
  suspendedReason: string | null;
  deactivatedAt: DateTime | null;
  deactivatedByUser: boolean;
  deletedAt: DateTime | null;
  deletedBy: Id | null;
  deletionReason: string | null;
  language: string | null;
  timezone: string | null;
  createdAt: DateTime;
  updatedAt: DateTime;
  lastLoginAt: DateTime | null;
}

export interface Circle {
  id: Id;
  ownerId: Id;
  name: string;
  emoji: string | null;
  color: string | null;
  avatarUrl: string | null;
  memberCount: number;
  totalDrops: number;
  totalDropMinutes: number;
  totalMessages: number;
  createdAt: DateTime;
  updatedAt: DateTime;
}

export interface Comment {
  id: Id;
  postId: Id;
  userId: Id;
  parentId: Id | null;
  content: string;
  likeCount: number;
  replyCount: number;
  mediaType: string | null;
  mediaUrl: string | null;
  mediaWidth: number | null;
  mediaHeight: number | null;
  mediaPreviewUrl: string | null;
  tenorGifId: string | null;
  isPinned: boolean;
  isDeleted: boolean;
  createdAt: DateTime;
  author: {
    id: Id;
    username: string | null;
    displayName: string | null;
    avatarUrl: string | null;
    verified: boolean;
  } | null;
}

export interface Flare {
  id: Id;
  creatorId: Id;
  title: string;
  description: string | null;
  gameId: Id;
  gameModeId: Id | null;
  platform: Platform;
  region: string | null;
  language: string | null;
  minSkillLevel: SkillLevel | null;
  maxSkillLevel: SkillLevel | null;
  minLevel: number | null;
  minAge: number | null;
  maxAge: number | null;
  genderFilter: GenderFilter;
  preferredPlaytimes: TimeOfDay[];
  minInternetSpeed: number | null;
  rankMinKey: string | null;
  rankMinTier: number | null;
  rankMaxKey: string | null;
  rankMaxTier: number | null;
  requiredRoles: string[];
  requiresMic: boolean;
  requiresVerifiedRank: boolean;
  playstyle: string | null;
  selectedModeKey: string | null;
  maxParticipants: number;
  currentParticipants: number;
  mode: FlareMode;
  startsAt: DateTime | null;
  expiresAt: DateTime | null;
  isRecurring: boolean;
  recurrenceRule: string | null;
  isStreamEvent: boolean;
  isMentorEvent: boolean;
  streamUrl: string | null;
  circleId: Id | null;
  status: FlareStatus;
  dropId: Id | null;
  createdAt: DateTime;
  updatedAt: DateTime;
}

export interface PostMedia {
  id: Id;
  mediaType: string;
  processedUrl: string | null;
  thumbnailUrl: string | null;
  originalUrl: string | null;
  width: number | null;
  height: number | null;
  durationSeconds: number | null;
  isLandscape: boolean;
  processingStatus: string;
  sortOrder: number;
}

export interface Post {
  id: Id;
  creatorId: Id;
  contentType: string;
  caption: string | null;
  status: string;
  visibility: string;
  category: string | null;
  gameId: Id | null;
  gameName: string | null;
  likeCount: number;
  commentCount: number;
  saveCount: number;
  shareCount: number;
  viewCount: number;
  distributionPhase: string | null;
  isLandscape: boolean;
  originalAspectRatio: number | null;
  backgroundStyle: string | null;
  isDailyMoment: boolean;
  createdAt: DateTime;
  publishedAt: DateTime | null;
  updatedAt: DateTime;
  media: PostMedia[];
  friendsWhoLiked: PublicUser[];
  userTopics: string[];
}

export interface MomentCard {
  __typename: "MomentCardGql";
  postId: Id;
  creatorId: Id;
  contentType: string;
  caption: string | null;
  category: string | null;
  momentGameId: Id | null;
  gameName: string | null;
  likeCount: number;
  commentCount: number;
  saveCount: number;
  shareCount: number;
  viewCount: number;
  isLandscape: boolean;
  createdAt: DateTime;
  reason: string | null;
  likedByViewer: boolean;
  savedByViewer: boolean;
  media: Array<{
    id: Id;
    mediaType: string;
    url: string | null;
    thumbnailUrl: string | null;
    width: number | null;
    height: number | null;
    durationSeconds: number | null;
    isLandscape: boolean;
    sortOrder: number;
  }>;
  creator: PublicUser | null;
}

export interface FlareCard {
  __typename: "FlareCardGql";
  flareId: Id;
  creatorId: Id;
  title: string;
  description: string | null;
  flareGameId: Id;
  maxParticipants: number;
  currentParticipants: number;
  slotsRemaining: number;
  startsAt: DateTime | null;
  expiresAt: DateTime | null;
  requiresMic: boolean;
  reason: string | null;
  creator: PublicUser | null;
}

export interface PymkCard {
  __typename: "PymkCardGql";
  userId: Id;
  username: string | null;
  displayName: string | null;
  pymkAvatarUrl: string | null;
  followerCount: number;
  reason: string | null;
}

export interface AdCard {
  __typename: "AdCardGql";
  adId: Id;
  campaignId: Id;
  creativeType: string;
  headline: string;
  mediaUrl: string | null;
  ctaText: string | null;
  ctaUrl: string | null;
  reason: string | null;
}

export type FeedCard = MomentCard | FlareCard | PymkCard | AdCard;

export interface FeedPage {
  requestId: string;
  pageInfo: PageInfo;
  edges: Array<{ cursor: string; node: FeedCard }>;
}

export interface Game {
  id: Id;
  igdbId: number | null;
  name: string;
  slug: string;
  iconUrl: string | null;
  coverUrl: string | null;
  bannerUrl: string | null;
  category: string | null;
  genres: string[];
  platforms: string[];
  isActive: boolean;
  isPopular: boolean;
  playerCount: number;
  createdAt: DateTime;
}

export interface GameSummary {
  igdbId: number;
  name: string;
  slug: string;
  coverUrl: string | null;
}

export interface CircleMember {
  circleId: Id;
  userId: Id;
  role: string;
  addedAt: DateTime;
  user: PublicUser | null;
}

export interface GameProfile {
  id: Id;
  gameId: Id;
  gameName: string;
  gameIconUrl: string | null;
  gameCoverUrl: string | null;
  gameBannerUrl: string | null;
  rankDisplay: string | null;
  rankSource: RankSource | null;
  rankSourceProvider: string | null;
  rankSourceAccountId: string | null;
  rankUpdatedAt: DateTime | null;
  lookingForGroup: boolean;
  totalHours: number | null;
  matchesPlayed: number | null;
  winRatePercent: number | null;
  kdaRatio: number | null;
  preferredRoles: string[];
  preferredModes: string[];
  lastPlayedAt: DateTime | null;
}

export interface ConnectedAccount {
  id: Id;
  provider: string;
  username: string | null;
  avatarUrl: string | null;
  isVerified: boolean;
  status: ConnectionStatus;
}

export interface Achievement {
  achievementKey: string;
  displayName: string;
  description: string | null;
  tier: string | null;
  category: string | null;
  iconUrl: string | null;
  xpReward: number;
  earned: boolean;
  currentValue: number;
  requirementValue: number;
}

export interface Profile {
  id: Id;
  username: string | null;
  displayName: string | null;
  bio: string | null;
  avatarUrl: string | null;
  bannerUrl: string | null;
  verified: boolean;
  language: string | null;
  timezone: string | null;
  preferredPlaytimes: Playtime[];
  isFollowedByMe: boolean;
  followsMe: boolean;
  isFriend: boolean;
  followerCount: number;
  followingCount: number;
  friendCount: number;
  momentCount: number;
  compositeTrustScore: number | null;
  createdAt: DateTime;
  favoriteGames: GameSummary[];
  gamingCv: {
    level: number;
    totalXp: number;
    currentStreak: number;
    longestStreak: number;
    memberSince: DateTime;
    gameProfiles: GameProfile[];
    dropStats: { totalDrops: number; ratingPercentage: number | null; favoriteDropGame: string | null } | null;
  } | null;
  circles: Array<{ id: Id; name: string; emoji: string | null; memberCount: number }>;
  connections: ConnectedAccount[];
  achievements: Achievement[];
}

export interface XpEvent {
  id: Id;
  activityKey: string;
  displayName: string;
  awardedXp: number;
  userLevelAtTime: number;
  reason: string | null;
  awardedAt: DateTime;
}

export interface PostConnection {
  edges: Array<{ cursor: string; node: Post }>;
  pageInfo: PageInfo;
}

export interface Friendship {
  user1Id: Id;
  user2Id: Id;
  friendsSince: DateTime;
  source: FriendSource;
  user1: PublicUser | null;
  user2: PublicUser | null;
}

export interface UploadState {
  uploadId: Id;
  status: string;
  optimizedUrls: string[] | null;
}
