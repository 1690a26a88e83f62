// The five sections of the workspace, in the order the navigation shows them.
export const SECTION_IDS = ["home", "flare", "circles", "messages", "profile"] as const;

export type SectionId = (typeof SECTION_IDS)[number];

export function isSectionId(value: unknown): value is SectionId {
  return typeof value === "string" && (SECTION_IDS as readonly string[]).includes(value);
}
