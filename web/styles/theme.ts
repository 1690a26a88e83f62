// The product's own design tokens and keyframes. The standard scales (spacing, sizes, radii, the
// colour palette...) come from the styling system's preset and are carried whole.

type TokenValue = { value: string };
type TokenTree = { [name: string]: TokenValue | TokenTree };

const v = (value: string): TokenValue => ({ value });
/** A token whose value is another token's custom property. */
const ref = (key: string): TokenValue => ({ value: `{${key}}` });

export const colors = {
  brand: {
    primary: v("oklch(0.723 0.225 144.3)"),
    primaryDeep: v("oklch(0.492 0.261 144.3)"),
    primaryFg: v("oklch(0.12 0.05 144)"),
    accent: v("oklch(0.72 0.24 320)"),
    accentFg: v("oklch(0.97 0 0)"),
    tertiary: v("oklch(0.8 0.15 190)"),
    quaternary: v("oklch(0.8 0.15 85)"),
    linkTeal: v("oklch(0.911 0.095 179.1)"),
  },
  eldrin: { bright: v("oklch(0.463 0.306 269)"), deep: v("oklch(0.232 0.152 264.2)") },
  valor: {
    bright: v("oklch(0.691 0.202 39.2)"),
    deep: v("oklch(0.632 0.254 29.9)"),
    gradientTop: v("oklch(0.22 0.10 30)"),
  },
  akira: { bright: v("oklch(0.564 0.107 225.2)"), deep: v("oklch(0.339 0.076 238.6)") },
  kain: { bright: v("oklch(0.513 0.264 306.7)"), deep: v("oklch(0.242 0.128 302.5)") },
  glitch: { bright: v("oklch(0.885 0.164 92.6)"), deep: v("oklch(0.510 0.104 86.7)") },
  ui: {
    background: v("oklch(0.18 0.12 310)"),
    backgroundWarm: v("oklch(0.22 0.05 280)"),
    pageBg: v("oklch(0.175 0.008 285.5)"),
    foreground: v("oklch(0.97 0 0)"),
    card: v("oklch(0.231 0.013 291.9)"),
    cardFg: v("oklch(0.97 0 0)"),
    cardElevated: v("oklch(0.300 0.011 285.7)"),
    popover: v("oklch(0.16 0.03 280)"),
    popoverFg: v("oklch(0.97 0 0)"),
    secondary: v("oklch(0.2 0.006 286)"),
    secondaryFg: v("oklch(0.97 0 0)"),
    muted: v("oklch(0.2 0.006 286)"),
    mutedFg: v("oklch(0.740 0.024 285.8)"),
    destructive: v("oklch(0.704 0.191 22.216)"),
    border: v("oklch(1 0 0 / 12%)"),
    input: v("oklch(1 0 0 / 15%)"),
    ring: v("oklch(0.78 0.22 155)"),
  },
  canvas: ref("colors.ui.pageBg"),
  /** Translucent white laid over a surface: hovers, chips, tracks; the key is the percentage. */
  overlay: {
    4: v("oklch(1 0 0 / 4%)"),
    5: v("oklch(1 0 0 / 5%)"),
    6: v("oklch(1 0 0 / 6%)"),
    7: v("oklch(1 0 0 / 7%)"),
    8: v("oklch(1 0 0 / 8%)"),
    10: v("oklch(1 0 0 / 10%)"),
    14: v("oklch(1 0 0 / 14%)"),
    16: v("oklch(1 0 0 / 16%)"),
    18: v("oklch(1 0 0 / 18%)"),
    22: v("oklch(1 0 0 / 22%)"),
  },
  backdropTop: v("oklch(0.145 0.024 150 / 0.8)"),
  backdropMid: v("oklch(0.1 0.018 156 / 0.9)"),
  backdropBase: v("oklch(0.07 0.012 158 / 0.95)"),
  scrim: v("oklch(0.04 0.008 156 / 0.7)"),
  surface: ref("colors.ui.card"),
  surfaceElevated: ref("colors.ui.cardElevated"),
  surfaceSunken: ref("colors.ui.secondary"),
  railBg: ref("colors.canvas"),
  consoleBg: v("oklch(0.12 0.03 290 / 0.88)"),
  inputBg: v("oklch(0.1 0.02 290 / 0.5)"),
  badgeBgTop: v("oklch(0.17 0.045 150 / 0.82)"),
  badgeBgBase: v("oklch(0.11 0.03 150 / 0.82)"),
  onSurface: ref("colors.ui.foreground"),
  onSurfaceMuted: ref("colors.ui.mutedFg"),
  onSurfaceSubtle: v("oklch(0.607 0.038 288.9)"),
  accent: ref("colors.brand.primary"),
  accentDeep: ref("colors.brand.primaryDeep"),
  onAccent: ref("colors.brand.primaryFg"),
  accentContainer: v("oklch(0.28 0.09 144.3)"),
  onAccentContainer: v("oklch(0.9 0.13 144.3)"),
  accentAlt: ref("colors.brand.accent"),
  wheelBg: v("oklch(0.2 0.05 290 / 0.92)"),
  wheelBgDeep: v("oklch(0.14 0.03 290 / 0.92)"),
  introBg: v("oklch(0.05 0.01 158)"),
  introBgDeep: v("oklch(0.03 0.006 158)"),
  introEnergy: v("oklch(0.85 0.18 150)"),
  introGlow: v("oklch(0.9 0.12 150 / 0.8)"),
  introFlash: v("oklch(0.99 0.06 150 / 0.6)"),
  feature: {
    moment: ref("colors.eldrin.bright"),
    flare: ref("colors.valor.bright"),
    drop: ref("colors.akira.bright"),
    circles: ref("colors.kain.bright"),
  },
  onFeature: ref("colors.ui.foreground"),
  onDanger: ref("colors.ui.foreground"),
  danger: ref("colors.ui.destructive"),
  status: {
    online: v("oklch(0.723 0.225 144.3)"),
    idle: v("oklch(0.843 0.153 90.0)"),
    ingame: v("oklch(0.549 0.171 283.5)"),
    offline: ref("colors.onSurfaceSubtle"),
  },
  border: ref("colors.ui.border"),
  inputBorder: ref("colors.ui.input"),
  ring: ref("colors.ui.ring"),
  focus: ref("colors.brand.primary"),
  bg: ref("colors.canvas"),
  fg: ref("colors.onSurface"),
  link: ref("colors.brand.linkTeal"),
  linkHover: ref("colors.brand.tertiary"),
  control: {
    bg: ref("colors.surface"),
    fg: ref("colors.onSurface"),
    activeBg: ref("colors.surfaceSunken"),
  },
} satisfies TokenTree;

export const fonts = {
  body: v("VoramSans, Inter, Avenir, Helvetica, Arial, sans-serif"),
  display: v("VoramDisplay, VoramSans, Avenir, Helvetica, sans-serif"),
  ui: v('"Inter", -apple-system, BlinkMacSystemFont, "Segoe UI", system-ui, sans-serif'),
} satisfies TokenTree;

type Keyframe = Record<string, string>;

/** Shared keyframes; durations, easings and repetition belong to the components using them. */
export const keyframes: Record<string, Record<string, Keyframe>> = {
  qelBusy: { to: { maskPosition: "-928px" } },
  qelWork: { to: { backgroundPosition: "-384px", maskPosition: "-384px" } },
  introConverge: {
    "0%": { transform: "translate(var(--fx), var(--fy)) scale(1)", opacity: "0" },
    "18%": { opacity: "0.95" },
    to: { opacity: "0", transform: "translate(0, 0) scale(0.25)" },
  },
  introCore: {
    "0%": { opacity: "0", transform: "scale(0.25)" },
    "75%": { opacity: "0.7", transform: "scale(0.85)" },
    "94%": { opacity: "1", transform: "scale(1.15)" },
    to: { opacity: "0", transform: "scale(0.5)" },
  },
  introShock: {
    "0%": { opacity: "0", transform: "scale(0.08)" },
    "12%": { opacity: "0.9" },
    to: { opacity: "0", transform: "scale(1)" },
  },
  introFlash: { "0%": { opacity: "0" }, "35%": { opacity: "0.9" }, to: { opacity: "0" } },
  introMark: {
    "0%": { opacity: "0", filter: "blur(22px)", transform: "scale(1.4)" },
    "40%": { opacity: "1" },
    "72%": { filter: "blur(0)", transform: "scale(0.97)" },
    to: { opacity: "1", filter: "blur(0)", transform: "scale(1)" },
  },
  introBar: {
    "0%": { transform: "translateY(var(--bar-from, -100%))" },
    to: { transform: "translateY(0)" },
  },
  introOut: {
    "0%": { opacity: "1", transform: "scale(1)" },
    to: { opacity: "0", transform: "scale(1.1)" },
  },
  glowBreathe: { "0%": { opacity: "0.55" }, to: { opacity: "1" } },
  dustRise: {
    "0%": { opacity: "0", transform: "translateY(0)" },
    "14%, 82%": { opacity: "var(--dust-o, 0.25)" },
    to: { opacity: "0", transform: "translateY(-108vh)" },
  },
  corePing: {
    "0%": { transform: "scale(var(--ping-from, 0.9))", opacity: "0.45" },
    to: { opacity: "0", transform: "scale(1.7)" },
  },
  nodeFlash: {
    "0%": { opacity: "0.9", transform: "scale(0.5)" },
    to: { opacity: "0", transform: "scale(1.9)" },
  },
  tracePulse: { "0%": { opacity: "1" }, to: { opacity: "0.3" } },
  // The "Social" toggle's breathing glow cross-fades two fixed glows (10 px at 25 %, 26 px at 55 %):
  // an animated shadow would repaint the wheel in every frame, which without a GPU held the whole
  // sign-in screen to 12 frames a second.
  satellitePulse: { "0%, 100%": { opacity: "0" }, "50%": { opacity: "1" } },
  satelliteCharge: {
    "0%, 100%": { transform: "translateY(124px) scale(1)" },
    "30%": { transform: "translateY(124px) scale(0.88)" },
    "60%": { transform: "translateY(124px) scale(1.06)" },
  },
  cometLife: { "0%, 94%": { opacity: "1" }, to: { opacity: "0" } },
  spinRing: { "0%": { transform: "rotate(0)" }, to: { transform: "rotate(360deg)" } },
  shimmer: { "0%": { backgroundPosition: "200%" }, to: { backgroundPosition: "-200%" } },
  fadeUp: {
    "0%": { opacity: "0", filter: "blur(10px)", transform: "translateY(16px)" },
    "60%": { opacity: "1" },
    to: { opacity: "1", filter: "blur(0)", transform: "translateY(0)" },
  },
  pulseDot: { "0%, 100%": { opacity: "1" }, "50%": { opacity: "0.35" } },
  shake: {
    "0%, 100%": { transform: "translateX(0)" },
    "20%": { transform: "translateX(-5px)" },
    "40%": { transform: "translateX(5px)" },
    "60%": { transform: "translateX(-3px)" },
    "80%": { transform: "translateX(3px)" },
  },
  caretBlink: { "0%, 49%": { opacity: "1" }, "50%, 100%": { opacity: "0" } },
  vaultLock: {
    "0%": { transform: "perspective(900px) translateZ(0) rotate(0)" },
    "22%": { transform: "perspective(900px) translateZ(54px) rotate(-20deg) scale(1.06)" },
    "52%": { transform: "perspective(900px) translateZ(54px) rotate(13deg) scale(1.06)" },
    "72%": { transform: "perspective(900px) translateZ(38px) rotate(0) scale(1.04)" },
    to: { transform: "perspective(900px) translateZ(0) rotate(0) scale(1)" },
  },
};
