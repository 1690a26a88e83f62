// The desktop system, from the user-agent text.
export type PlatformKind = "macos" | "windows" | "linux" | "other";

export function detectPlatform(userAgent: string = navigator.userAgent): PlatformKind {
  if (userAgent.includes("Mac")) return "macos";
  if (userAgent.includes("Windows")) return "windows";
  if (userAgent.includes("Linux")) return "linux";
  return "other";
}

export function isPasskeyPlatform(kind: PlatformKind = detectPlatform()): boolean {
  return kind === "macos" || kind === "windows" || kind === "linux";
}
