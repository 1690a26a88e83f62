// The fake's in-memory world, seeded small but believable: a signed-in player (Ada) with friends,
// followers, circles, flares and posts, and one account that has not finished onboarding.
// `seedStore()` builds a fresh copy; the fake keeps one and replaces it on reset.

/** Readable fixed ids: one letter per kind, the number at the end. */
export const uuid = (kind, n) => `${kind.repeat(8)}-0000-4000-8000-${String(n).padStart(12, "0")}`;

export const VIEWER_ID = uuid("a", 1);

const T0 = Date.parse("2025-03-01T18:00:00Z");
const at = (hours) => new Date(T0 + hours * 3_600_000).toISOString();

function user(n, username, displayName, extra = {}) {
  return {
    id: uuid("a", n),
    username,
    displayName,
    avatarUrl: username ? `https://cdn.voram.test/avatars/${username}.png` : null,
    bannerUrl: null,
    bio: null,
    isOnline: n % 2 === 1,
    status: n % 2 === 1 ? "ONLINE" : "OFFLINE",
    verified: n === 2,
    premium: false,
    level: 1,
    xp: 0,
    subscriptionTier: "free",
    trustBadge: "NONE",
    usernameLastChangedAt: null,
    email: username ? `${username}@example.test` : "newcomer@example.test",
    provider: "discord",
    onboardingCompleted: true,
    birthDate: "2000-01-01",
    isTeen: false,
    teenRestrictionsActive: false,
    parentSupervisionId: null,
    compositeTrustScore: 50,
    verificationLevel: 0,
    lastProofOfLife: null,
    proofOfLifeScore: null,
    verifiedMediaCount: 0,
    aiGeneratedContentRatio: 0,
    lastVerifiedContentAt: null,
    reputation: 0,
    lastActiveAt: at(-1),
    activityStatusEnabled: true,
    isBanned: false,
    banReason: null,
    banExpiresAt: null,
    bannedAt: null,
    bannedBy: null,
    accountStatus: "active",
    suspendedAt: null,
    suspendedUntil: null,
    suspendedBy: null,
    suspendedReason: null,
    deactivatedAt: null,
    deactivatedByUser: false,
    deletedAt: null,
    deletedBy: null,
    deletionReason: null,
    language: "en",
    timezone: "Europe/Berlin",
    preferredPlaytimes: ["EVENING", "WEEKEND"],
    favoriteGameIds: [],
    createdAt: at(-24 * 200 + n),
    updatedAt: at(-24),
    lastLoginAt: at(-2),
    ...extra,
  };
}

function game(n, igdbId, name, slug, category, genres, playerCount) {
  return {
    id: uuid("c", n),
    igdbId,
    name,
    slug,
    iconUrl: `https://cdn.voram.test/games/${slug}/icon.png`,
    coverUrl: `https://cdn.voram.test/games/${slug}/cover.jpg`,
    bannerUrl: `https://cdn.voram.test/games/${slug}/banner.jpg`,
    category,
    genres,
    platforms: ["PC"],
    isActive: true,
    isPopular: playerCount > 1000,
    playerCount,
    createdAt: at(-24 * 400),
  };
}

export function post(n, creator, gameRef, caption, hoursAgo, extra = {}) {
  const id = uuid("b", n);
  const video = extra.contentType === "video";
  return {
    id,
    creatorId: creator,
    contentType: "image",
    caption,
    status: "published",
    visibility: "public",
    category: "gaming",
    gameId: gameRef?.id ?? null,
    gameName: gameRef?.name ?? null,
    likeCount: 3 * n,
    commentCount: 0,
    saveCount: n,
    shareCount: 0,
    viewCount: 40 * n,
    distributionPhase: "wide",
    isLandscape: true,
    originalAspectRatio: 1.7778,
    backgroundStyle: null,
    isDailyMoment: false,
    createdAt: at(-hoursAgo),
    publishedAt: at(-hoursAgo),
    updatedAt: at(-hoursAgo),
    media: [
      {
        id: uuid("e", n),
        mediaType: video ? "video" : "image",
        processedUrl: `https://cdn.voram.test/posts/${n}.${video ? "webm" : "jpg"}`,
        thumbnailUrl: `https://cdn.voram.test/posts/${n}-thumb.jpg`,
        originalUrl: `https://cdn.voram.test/posts/${n}-original.jpg`,
        width: 1920,
        height: 1080,
        durationSeconds: null,
        isLandscape: true,
        processingStatus: "ready",
        sortOrder: 0,
      },
    ],
    userTopics: [],
    ...extra,
  };
}

function flare(n, creatorId, gameRef, title, extra = {}) {
  return {
    id: uuid("d", n),
    creatorId,
    title,
    description: null,
    gameId: gameRef.id,
    gameModeId: null,
    platform: "PC",
    region: "EU",
    language: "en",
    minSkillLevel: null,
    maxSkillLevel: null,
    minLevel: null,
    minAge: null,
    maxAge: null,
    genderFilter: "ANY",
    preferredPlaytimes: [],
    minInternetSpeed: null,
    rankMinKey: null,
    rankMinTier: null,
    rankMaxKey: null,
    rankMaxTier: null,
    requiredRoles: [],
    requiresMic: false,
    requiresVerifiedRank: false,
    playstyle: null,
    selectedModeKey: null,
    maxParticipants: 5,
    participantIds: [creatorId],
    mode: "LFG",
    startsAt: null,
    // Still burning when the fake starts, so open flares show how long they have left.
    expiresAt: new Date(Date.now() + 3 * 3_600_000).toISOString(),
    isRecurring: false,
    recurrenceRule: null,
    isStreamEvent: false,
    isMentorEvent: false,
    streamUrl: null,
    circleId: null,
    status: "OPEN",
    dropId: null,
    createdAt: at(-1),
    updatedAt: at(-1),
    ...extra,
  };
}

export function seedStore() {
  const users = [
    user(1, "ada", "Ada", { level: 12, xp: 4820, bio: "Support main. Night owl.", premium: true, trustBadge: "TRUSTED", compositeTrustScore: 82 }),
    user(2, "nyx", "Nyx", { level: 31, xp: 20450, trustBadge: "HIGHLY_TRUSTED" }),
    user(3, "kestrel", "Kestrel", { level: 8, xp: 2210 }),
    user(4, "bramble", "Bramble", { level: 17, xp: 7900 }),
    user(5, "orbit", "Orbit", { level: 4, xp: 600 }),
    user(6, "juno", "Juno", { level: 22, xp: 11800 }),
    user(7, null, null, { onboardingCompleted: false, birthDate: null, level: 1 }),
  ];
  const games = [
    game(1, 126459, "Valorant", "valorant", "shooter", ["Shooter", "Tactical"], 5400),
    game(2, 115, "League of Legends", "league-of-legends", "moba", ["MOBA", "Strategy"], 7200),
    game(3, 114795, "Apex Legends", "apex-legends", "shooter", ["Shooter", "Battle Royale"], 3100),
    game(4, 11198, "Rocket League", "rocket-league", "sports", ["Sport", "Racing"], 1900),
    game(5, 121, "Minecraft", "minecraft", "sandbox", ["Adventure", "Simulator"], 2600),
    game(6, 242408, "Counter-Strike 2", "counter-strike-2", "shooter", ["Shooter", "Tactical"], 4800),
  ];
  const [valorant, league, apex, rocket, minecraft] = games;
  users[0].favoriteGameIds = [valorant.igdbId, league.igdbId];

  const [ada, nyx, kestrel, bramble, orbit, juno] = users.map((u) => u.id);
  const posts = [
    post(1, nyx, valorant, "Clutched a 1v4 on Ascent", 2),
    post(2, kestrel, apex, "Squad wipe at Fragment", 5, { contentType: "video", isLandscape: true }),
    post(3, bramble, minecraft, "Finished the sky bridge", 9),
    post(4, ada, league, "Finally Diamond!", 20, { isDailyMoment: true }),
    post(5, juno, rocket, "Ceiling shot into the top corner", 30),
    post(6, ada, valorant, "Night session with the circle", 50),
  ];
  const comments = [
    { postId: posts[0].id, userId: kestrel, content: "That last flick though", hoursAgo: 1 },
    { postId: posts[0].id, userId: ada, content: "GG", hoursAgo: 1.5 },
    { postId: posts[3].id, userId: nyx, content: "Congrats!", hoursAgo: 18 },
  ].map((c, i) => ({
    id: uuid("f", i + 1),
    postId: c.postId,
    userId: c.userId,
    parentId: null,
    content: c.content,
    likeCount: i,
    replyCount: 0,
    mediaType: null,
    mediaUrl: null,
    mediaWidth: null,
    mediaHeight: null,
    mediaPreviewUrl: null,
    tenorGifId: null,
    isPinned: false,
    isDeleted: false,
    createdAt: at(-c.hoursAgo),
  }));
  for (const c of comments) posts.find((p) => p.id === c.postId).commentCount += 1;

  const flares = [
    flare(1, nyx, valorant, "Ranked grind, Plat+", { requiresMic: true, participantIds: [nyx, kestrel] }),
    flare(2, bramble, minecraft, "Building a castle, chill vibes", { maxParticipants: 8, expiresAt: new Date(Date.now() + 45 * 60_000).toISOString() }),
    flare(3, juno, rocket, "2v2 doubles", { maxParticipants: 2, participantIds: [juno, ada], status: "FULL" }),
    flare(4, ada, league, "Flex queue tonight", { mode: "LFP", participantIds: [ada] }),
  ];

  const circles = [
    {
      id: uuid("9", 1), ownerId: ada, name: "Night Owls", emoji: "🦉", color: "#7c5cff", avatarUrl: null,
      totalDrops: 14, totalDropMinutes: 960, totalMessages: 312, createdAt: at(-24 * 60), updatedAt: at(-3),
      members: [
        { userId: ada, role: "owner", addedAt: at(-24 * 60), addedBy: null },
        { userId: nyx, role: "member", addedAt: at(-24 * 59), addedBy: ada },
        { userId: kestrel, role: "member", addedAt: at(-24 * 30), addedBy: ada },
      ],
    },
    {
      id: uuid("9", 2), ownerId: juno, name: "Rocket Rookies", emoji: "🚀", color: "#2bb673", avatarUrl: null,
      totalDrops: 3, totalDropMinutes: 150, totalMessages: 41, createdAt: at(-24 * 10), updatedAt: at(-30),
      members: [
        { userId: juno, role: "owner", addedAt: at(-24 * 10), addedBy: null },
        { userId: ada, role: "member", addedAt: at(-24 * 9), addedBy: juno },
      ],
    },
  ];

  return {
    users,
    games,
    posts,
    comments,
    flares,
    circles,
    // Who follows whom, as "follower>followed".
    follows: new Set([`${ada}>${nyx}`, `${nyx}>${ada}`, `${ada}>${kestrel}`, `${kestrel}>${ada}`, `${orbit}>${ada}`, `${ada}>${juno}`, `${juno}>${ada}`, `${bramble}>${ada}`]),
    friendships: [
      { user1Id: ada, user2Id: nyx, friendsSince: at(-24 * 90), source: "FRIEND" },
      { user1Id: kestrel, user2Id: ada, friendsSince: at(-24 * 40), source: "FRIEND" },
      { user1Id: juno, user2Id: ada, friendsSince: at(-24 * 9), source: "CIRCLE_MEMBER" },
    ],
    likes: new Set([`${ada}>${posts[0].id}`]),
    saves: new Set(),
    gameProfiles: [
      {
        id: uuid("7", 1), userId: ada, gameId: valorant.id, rankDisplay: "Platinum 2", rankSource: "API_VERIFIED",
        rankSourceProvider: "riot", rankSourceAccountId: "ada#EUW", rankUpdatedAt: at(-48), lookingForGroup: true,
        totalHours: 412, matchesPlayed: 980, winRatePercent: 52.4, kdaRatio: 1.18, preferredRoles: ["Sentinel"],
        preferredModes: ["Competitive"], lastPlayedAt: at(-3),
      },
      {
        id: uuid("7", 2), userId: ada, gameId: league.id, rankDisplay: "Diamond 4", rankSource: "SELF_REPORTED",
        rankSourceProvider: null, rankSourceAccountId: null, rankUpdatedAt: at(-100), lookingForGroup: false,
        totalHours: 1630, matchesPlayed: 2900, winRatePercent: 50.9, kdaRatio: 2.7, preferredRoles: ["Support"],
        preferredModes: ["Ranked Solo"], lastPlayedAt: at(-20),
      },
    ],
    achievements: [
      { userId: ada, achievementKey: "first_flare", displayName: "First Flare", description: "Post your first flare", tier: "bronze", category: "social", iconUrl: null, xpReward: 50, earned: true, currentValue: 1, requirementValue: 1 },
      { userId: ada, achievementKey: "circle_founder", displayName: "Circle Founder", description: "Start a circle", tier: "silver", category: "social", iconUrl: null, xpReward: 100, earned: true, currentValue: 1, requirementValue: 1 },
      { userId: ada, achievementKey: "marathon", displayName: "Marathon", description: "Play 100 drops", tier: "gold", category: "play", iconUrl: null, xpReward: 500, earned: false, currentValue: 14, requirementValue: 100 },
      { userId: ada, achievementKey: "squad_up", displayName: "Squad Up", description: "Play with ten teammates", tier: "platinum", category: "play", iconUrl: null, xpReward: 250, earned: true, currentValue: 10, requirementValue: 10 },
      { userId: ada, achievementKey: "legend", displayName: "Legend", description: "Reach level 50", tier: "diamond", category: "progress", iconUrl: null, xpReward: 1000, earned: false, currentValue: 12, requirementValue: 50 },
    ],
    xpHistory: [
      { id: uuid("8", 4), userId: ada, activityKey: "circle_joined", displayName: "Joined a circle", awardedXp: 15, userLevelAtTime: 12, reason: null, awardedAt: at(-2) },
      { id: uuid("8", 1), userId: ada, activityKey: "flare_joined", displayName: "Joined a flare", awardedXp: 20, userLevelAtTime: 12, reason: null, awardedAt: at(-5) },
      { id: uuid("8", 2), userId: ada, activityKey: "moment_posted", displayName: "Posted a moment", awardedXp: 35, userLevelAtTime: 12, reason: null, awardedAt: at(-20) },
      { id: uuid("8", 3), userId: ada, activityKey: "daily_streak", displayName: "Daily streak", awardedXp: 10, userLevelAtTime: 11, reason: "7 days", awardedAt: at(-48) },
    ],
    connections: [
      { id: uuid("6", 1), userId: ada, provider: "riot", username: "ada#EUW", avatarUrl: null, isVerified: true, status: "ACTIVE" },
      { id: uuid("6", 2), userId: ada, provider: "steam", username: "ada_plays", avatarUrl: null, isVerified: true, status: "NEEDS_REAUTH" },
    ],
    devices: [
      { id: uuid("5", 1), user_id: ada, device_name: "Ada's desktop", device_type: "desktop", app_version: "0.1.0-beta.7", last_seen_at: at(-1), push_token: null },
    ],
    claimCodes: new Map([
      ["VORAM-BETA-0001", { redeemedBy: null }],
      ["VORAM-BETA-0002", { redeemedBy: null }],
      ["VORAM-BETA-USED", { redeemedBy: nyx }],
    ]),
    invites: [],
    reports: [],
    uploads: new Map(),
    pendingConnections: new Map(),
    interest: [],
    /** E-mail recovery codes by lower-case address. */
    recoveryCodes: new Map(),
    /** Passkey ceremonies started and not yet finished, by session id. */
    passkeySessions: new Map(),
    /** Registered passkey credentials by user id. */
    passkeyCredentials: new Map(),
    desktopUpdate: { channel: "stable", minSupportedVersion: "0.1.0-beta.1" },
    availability: {
      status: "open",
      country: "DE",
      registration_mode: "open",
      age_policy: { min_account_age: 13, teen_band_ceiling: 18, digital_consent_age: 16, requires_assurance: false },
    },
    ads: [
      { adId: uuid("4", 1), campaignId: uuid("4", 100), creativeType: "image", headline: "Voram Premium: more slots for your flares", mediaUrl: "https://cdn.voram.test/ads/premium.jpg", ctaText: "Try it", ctaUrl: "https://voram.test/premium" },
    ],
  };
}
