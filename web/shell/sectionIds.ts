// The five sections of the workspace, in the order the navigation shows them.
export const SECTION_IDS = ["home", "flare", "circles", "messages", "profile"] as const;

export type SectionId = (typeof SECTION_IDS)[number];

/** What a section's content component receives: its own id and the id of the panel showing it. */
export interface SectionProps {
  section: SectionId;
  instanceId: string;
}

export function isSectionId(value: unknown): value is SectionId {
  return typeof value === "string" && (SECTION_IDS as readonly string[]).includes(value);
}
