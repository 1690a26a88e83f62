/** The service schema's value sets; each value travels as its upper-case name. */
export const CommentSortGql = ["NEWEST", "OLDEST", "TOP"] as const;
export const ConnectionStatus = ["ACTIVE", "NEEDS_REAUTH", "UNSPECIFIED"] as const;
export const FeedSurfaceGql = ["EXPLORE", "HOME"] as const;
export const FlareMode = ["LFG", "LFP"] as const;
export const FlareStatus = ["ACTIVE", "CANCELLED", "COMPLETED", "EXPIRED", "FULL", "OPEN"] as const;
export const FriendSource = ["CIRCLE_MEMBER", "FRIEND"] as const;
export const GenderFilter = ["ANY", "DIVERSE", "FEMALE", "MALE"] as const;
export const ReviewStatus = ["APPROVED", "DENIED", "PENDING", "REVIEWING"] as const;
export const ConsentType = [
  "ANALYTICS",
  "MARKETING",
  "PERSONALIZED_ADS",
  "PRIVACY_POLICY",
  "TERMS_OF_SERVICE",
  "THIRD_PARTY_SHARING",
] as const;
export const ContentFilterLevel = ["LIMITED", "MODERATE", "OFF", "PG_13", "RESTRICTED"] as const;
export const AudienceListType = ["CLOSE_FRIENDS", "CUSTOM", "RESTRICTED"] as const;
export const ExportFormat = ["JSON", "ZIP"] as const;
export const ConnectionOrigin = ["CIRCLE_INVITE", "DROP_TOGETHER", "FLARE", "PROFILE", "SUGGESTION"] as const;
export const Platform = ["ANY", "CONSOLE", "MOBILE", "PC"] as const;
export const Playtime = ["AFTERNOON", "EVENING", "MORNING", "NIGHT", "WEEKDAY", "WEEKEND"] as const;
export const TimeOfDay = ["AFTERNOON", "EVENING", "MORNING", "NIGHT"] as const;
export const RankSource = ["API_VERIFIED", "SELF_REPORTED", "UNVERIFIED"] as const;
export const SkillLevel = ["ADVANCED", "ANY", "BEGINNER", "INTERMEDIATE", "PRO"] as const;
export const TrustBadge = ["HIGHLY_TRUSTED", "NONE", "TRUSTED"] as const;
export const FeedCardType = ["AD", "FLARE", "MOMENT", "PYMK"] as const;
export const UserStatus = ["AWAY", "DND", "INVISIBLE", "OFFLINE", "ONLINE"] as const;

export type CommentSortGql = (typeof CommentSortGql)[number];
export type ConnectionStatus = (typeof ConnectionStatus)[number];
export type FeedSurfaceGql = (typeof FeedSurfaceGql)[number];
export type FlareMode = (typeof FlareMode)[number];
export type FlareStatus = (typeof FlareStatus)[number];
export type FriendSource = (typeof FriendSource)[number];
export type GenderFilter = (typeof GenderFilter)[number];
export type ReviewStatus = (typeof ReviewStatus)[number];
export type ConsentType = (typeof ConsentType)[number];
export type ContentFilterLevel = (typeof ContentFilterLevel)[number];
export type AudienceListType = (typeof AudienceListType)[number];
export type ExportFormat = (typeof ExportFormat)[number];
export type ConnectionOrigin = (typeof ConnectionOrigin)[number];
export type Platform = (typeof Platform)[number];
export type Playtime = (typeof Playtime)[number];
export type TimeOfDay = (typeof TimeOfDay)[number];
export type RankSource = (typeof RankSource)[number];
export type SkillLevel = (typeof SkillLevel)[number];
export type TrustBadge = (typeof TrustBadge)[number];
export type FeedCardType = (typeof FeedCardType)[number];
export type UserStatus = (typeof UserStatus)[number];
