import { readFileSync } from "node:fs";
import { dirname, join } from "node:path";
import { fileURLToPath } from "node:url";
import { describe, expect, it } from "vitest";
import { designToken, designTokenVar } from "./tokens";

describe("token lookups", () => {
  it.each([
    ["colors.canvas", "var(--colors-ui-page-bg)"],
    ["colors.ui.pageBg", "oklch(0.175 0.008 285.5)"],
    ["colors.feature.flare", "var(--colors-valor-bright)"],
    ["fonts.display", "VoramDisplay, VoramSans, Avenir, Helvetica, sans-serif"],
    ["spacing.4", "1rem"],
    ["spacing.-4", "calc(var(--spacing-4) * -1)"],
    ["radii.lg", "0.5rem"],
  ])("designToken(%s) is %s", (key, value) => {
    expect(designToken(key)).toBe(value);
  });

  it.each([
    ["colors.feature.flare", "var(--colors-feature-flare)"],
    ["colors.brand.primaryDeep", "var(--colors-brand-primary-deep)"],
    ["fontWeights.bold", "var(--font-weights-bold)"],
    ["colors.ui.pageBg", "var(--colors-ui-page-bg)"],
    ["colors.colorPalette.activeBg", "var(--colors-color-palette-active-bg)"],
    ["spacing.0.5", "var(--spacing-0\\.5)"],
    ["sizes.breakpoint-sm", "var(--sizes-breakpoint-sm)"],
  ])("designTokenVar(%s) is %s", (key, variable) => {
    expect(designTokenVar(key)).toBe(variable);
  });

  it("gives the fallback, or nothing, for a key outside the table", () => {
    expect(designToken("colors.nope", "red")).toBe("red");
    expect(designToken("colors")).toBeUndefined();
    expect(designTokenVar("colors.feature.nope", "var(--x)")).toBe("var(--x)");
    expect(designTokenVar("")).toBeUndefined();
  });
});

const here = dirname(fileURLToPath(import.meta.url));

describe("token table", () => {
  it("holds 628 tokens in 17 groups", () => {
    const source = readFileSync(join(here, "../../styled-system/tokens/index.mjs"), "utf8");
    const keys = [...source.matchAll(/^ {2}"([^"]+)": \{$/gm)].map((match) => match[1]!);
    const groups: Record<string, number> = {};
    for (const key of keys) groups[key.split(".")[0]!] = (groups[key.split(".")[0]!] ?? 0) + 1;
    expect(groups).toEqual({
      aspectRatios: 6,
      borders: 1,
      easings: 5,
      durations: 7,
      radii: 9,
      fontWeights: 9,
      lineHeights: 6,
      letterSpacings: 6,
      fontSizes: 14,
      shadows: 10,
      blurs: 7,
      spacing: 71,
      sizes: 58,
      animations: 4,
      fonts: 6,
      colors: 404,
      breakpoints: 5,
    });
    expect(keys).toHaveLength(628);
  });
});

/** OKLCH to sRGB channels 0..255 (alpha included), or undefined when outside the sRGB gamut. */
function oklchToSrgb(css: string): number[] | undefined {
  const match = /^oklch\(([\d.]+) ([\d.]+) ([\d.]+)(?: \/ ([\d.]+)(%?))?\)$/.exec(css);
  if (!match) throw new Error(`not an oklch colour: ${css}`);
  const [l, c, h] = [Number(match[1]), Number(match[2]), (Number(match[3]) * Math.PI) / 180];
  const alpha = match[4] === undefined ? 1 : Number(match[4]) / (match[5] ? 100 : 1);
  const [a, b] = [c * Math.cos(h), c * Math.sin(h)];
  const lms = [
    l + 0.3963377774 * a + 0.2158037573 * b,
    l - 0.1055613458 * a - 0.0638541728 * b,
    l - 0.0894841775 * a - 1.291485548 * b,
  ].map((x) => x ** 3) as [number, number, number];
  const linear = [
    4.0767416621 * lms[0] - 3.3077115913 * lms[1] + 0.2309699292 * lms[2],
    -1.2684380046 * lms[0] + 2.6097574011 * lms[1] - 0.3413193965 * lms[2],
    -0.0041960863 * lms[0] - 0.7034186147 * lms[1] + 1.707614701 * lms[2],
  ];
  if (linear.some((x) => x < -1e-4 || x > 1 + 1e-4)) return undefined;
  const encode = (x: number) => (x <= 0.0031308 ? 12.92 * x : 1.055 * Math.max(x, 0) ** (1 / 2.4) - 0.055);
  return [...linear.map((x) => Math.round(Math.min(1, encode(x)) * 255)), Math.round(alpha * 255)];
}

function hexToChannels(hex: string): number[] {
  const digits = hex.slice(1);
  const full = digits.length <= 4 ? [...digits].map((d) => d + d).join("") : digits;
  const channels = full.match(/../g)!.map((pair) => parseInt(pair, 16));
  return channels.length === 3 ? [...channels, 255] : channels;
}

describe("own colours", () => {
  // The sRGB value that the style sheet carries for each colour defined in OKLCH.
  const srgb: [string, string][] = [
    ["brand.primary", "#1bc736"],
    ["brand.primaryDeep", "#007712"],
    ["brand.primaryFg", "#000900"],
    ["brand.accent", "#e365ff"],
    ["brand.accentFg", "#f5f5f5"],
    ["brand.tertiary", "#00dad2"],
    ["brand.quaternary", "#eab532"],
    ["brand.linkTeal", "#98f7e3"],
    ["eldrin.bright", "#2b01ff"],
    ["eldrin.deep", "#000563"],
    ["valor.bright", "#fe6226"],
    ["valor.deep", "#ff1401"],
    ["valor.gradientTop", "#3b0000"],
    ["akira.bright", "#0082a5"],
    ["akira.deep", "#003c5a"],
    ["kain.bright", "#8f00d9"],
    ["kain.deep", "#2d0050"],
    ["glitch.bright", "#ffd53e"],
    ["glitch.deep", "#806101"],
    ["ui.background", "#1f0033"],
    ["ui.backgroundWarm", "#161731"],
    ["ui.pageBg", "#101014"],
    ["ui.foreground", "#f5f5f5"],
    ["ui.cardFg", "#f5f5f5"],
    ["ui.popoverFg", "#f5f5f5"],
    ["ui.secondaryFg", "#f5f5f5"],
    ["ui.card", "#1d1c23"],
    ["ui.cardElevated", "#2d2d33"],
    ["ui.popover", "#0b0c1a"],
    ["ui.secondary", "#161619"],
    ["ui.muted", "#161619"],
    ["ui.mutedFg", "#a9a9ba"],
    ["ui.destructive", "#ff6568"],
    ["ui.border", "#ffffff1f"],
    ["ui.input", "#ffffff26"],
    ["ui.ring", "#00dc79"],
    ["backdropTop", "#040d05cc"],
    ["backdropMid", "#010402e6"],
    ["backdropBase", "#000201f2"],
    ["scrim", "#000000b3"],
    ["consoleBg", "#060410e0"],
    ["inputBg", "#03030880"],
    ["badgeBgTop", "#011505d1"],
    ["badgeBgBase", "#000701d1"],
    ["onSurfaceSubtle", "#817f98"],
    ["accentContainer", "#003305"],
    ["onAccentContainer", "#a7f5a7"],
    ["wheelBg", "#16112beb"],
    ["wheelBgDeep", "#090715eb"],
    ["introBg", "#000100"],
    ["introBgDeep", "#000"],
    ["introEnergy", "#67ee8c"],
    ["introGlow", "#a3f5b4cc"],
    ["introFlash", "#eefff199"],
    ["status.online", "#1bc736"],
    ["status.idle", "#f2c63f"],
    ["status.ingame", "#685dd0"],
  ];

  it("are OKLCH and match their sRGB value within 1 per channel where in gamut", () => {
    const inGamut = srgb.filter(([key, hex]) => {
      const value = designToken(`colors.${key}`);
      const channels = oklchToSrgb(value ?? "");
      if (!channels) return false;
      const expected = hexToChannels(hex);
      channels.forEach((channel, i) =>
        expect(Math.abs(channel - expected[i]!), `${key} ${value}`).toBeLessThanOrEqual(1),
      );
      return true;
    });
    // Most of the palette sits inside sRGB; a few saturated brand colours do not.
    expect(inGamut.length).toBeGreaterThan(40);
  });

  it.each([
    ["canvas", "ui.pageBg"],
    ["bg", "canvas"],
    ["fg", "onSurface"],
    ["railBg", "canvas"],
    ["surface", "ui.card"],
    ["surfaceElevated", "ui.cardElevated"],
    ["surfaceSunken", "ui.secondary"],
    ["onSurface", "ui.foreground"],
    ["onSurfaceMuted", "ui.mutedFg"],
    ["accent", "brand.primary"],
    ["accentDeep", "brand.primaryDeep"],
    ["onAccent", "brand.primaryFg"],
    ["accentAlt", "brand.accent"],
    ["feature.moment", "eldrin.bright"],
    ["feature.flare", "valor.bright"],
    ["feature.drop", "akira.bright"],
    ["feature.circles", "kain.bright"],
    ["onFeature", "ui.foreground"],
    ["onDanger", "ui.foreground"],
    ["danger", "ui.destructive"],
    ["status.offline", "onSurfaceSubtle"],
    ["border", "ui.border"],
    ["inputBorder", "ui.input"],
    ["ring", "ui.ring"],
    ["focus", "brand.primary"],
    ["link", "brand.linkTeal"],
    ["linkHover", "brand.tertiary"],
    ["control.bg", "surface"],
    ["control.fg", "onSurface"],
    ["control.activeBg", "surfaceSunken"],
  ])("colors.%s refers to colors.%s", (key, target) => {
    expect(designToken(`colors.${key}`)).toBe(designTokenVar(`colors.${target}`));
  });
});
