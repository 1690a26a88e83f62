// Circles, members and friends as the service sends them, for the circles tests.
import type { Circle, CircleMember, PublicUser } from "../../sdk";

export const ME = "u-me";

export const circle = (id: string, extra: Partial<Circle> = {}): Circle => ({
  id,
  ownerId: ME,
  name: `circle ${id}`,
  emoji: "🎮",
  color: null,
  avatarUrl: null,
  memberCount: 2,
  totalDrops: 0,
  totalDropMinutes: 0,
  totalMessages: 0,
  createdAt: "2025-01-01T00:00:00Z",
  updatedAt: "2025-01-01T00:00:00Z",
  ...extra,
});

export const user = (id: string): PublicUser => ({
  id,
  username: id,
  displayName: id,
  avatarUrl: null,
  verified: false,
  level: 1,
  isFollowedByMe: false,
  followsMe: false,
  isFriend: true,
});

export const member = (userId: string, role = "member", circleId = "k1"): CircleMember => ({
  circleId,
  userId,
  role,
  addedAt: "",
  user: user(userId),
});
