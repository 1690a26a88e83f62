// The five sections of the workspace and how a panel shows one.
//
// Section contract, for the code in web/sections/<section>/:
// - A section's entry is web/sections/<section>/index.tsx. Its default export is the section's
//   content component; it is loaded on demand the first time a panel shows the section and kept
//   from then on, so keep everything else the section needs behind that import.
// - The component receives `SectionProps`: `section` (its own id) and `instanceId`, the id of the
//   panel showing it. Several panels may show the same section at once, each with its own
//   instance; a panel torn off into its own window runs a new instance there.
// - It renders inside a `SectionHost`: a scrolling area of the panel (or of the panel window)
//   with a loading state while it loads and an error box with "Try again" when it fails to load
//   or throws while rendering. It draws its own empty, loading and error states inside itself.
// - The window's service client and identity come from the window's auth store: `useAuth()`
//   (web/shell/auth) gives `sdk` (the `VoramClient` of this window, signed in by the time a
//   section renders), `identityId` and `phase`. In a panel window the client carries the access
//   token the main window broadcasts; never sign in from a section.
// - Opening another section goes through the workspace: `useWorkspace().openSection(section)`
//   (web/shell/workspace/WorkspaceProvider). A section never imports another section: what two
//   sections share lives in web/ui/ (Avatar, Tooltip, ...) or web/shell/.
// - Labels and taglines below are the sections' fixed English names; every other text a section
//   shows comes from the message catalogue (web/i18n).
import type { Component } from "solid-js";
import { designToken } from "../styles/tokens";
import { SECTION_IDS, type SectionId, type SectionProps } from "../shell/sectionIds";
import { CirclesIcon, FlareIcon, HomeIcon, MessagesIcon, type SectionIconProps } from "./icons";

export interface SectionEntry {
  id: SectionId;
  label: string;
  tagline: string;
  icon?: Component<SectionIconProps>;
  /** Colour token of the section's tint. */
  tint?: string;
  /** Shown on the navigation rail. */
  inNav: boolean;
  load: () => Promise<{ default: Component<SectionProps> }>;
}

export const SectionRegistry: Record<SectionId, SectionEntry> = {
  home: {
    id: "home",
    label: "Home",
    tagline: "Your Moments feed lands here.",
    icon: HomeIcon,
    tint: "colors.feature.moment",
    inNav: true,
    load: () => import("./home"),
  },
  flare: {
    id: "flare",
    label: "Flare",
    tagline: "No Flares lit yet — this is where you light one up.",
    icon: FlareIcon,
    tint: "colors.feature.flare",
    inNav: true,
    load: () => import("./flare"),
  },
  circles: {
    id: "circles",
    label: "Circles",
    tagline: "Your Circles live here.",
    icon: CirclesIcon,
    tint: "colors.feature.circles",
    inNav: true,
    load: () => import("./circles"),
  },
  messages: {
    id: "messages",
    label: "Messages",
    tagline: "Your DMs land here.",
    icon: MessagesIcon,
    inNav: true,
    load: () => import("./messages"),
  },
  profile: {
    id: "profile",
    label: "Profile",
    tagline: "Your games, your level, your Circles.",
    inNav: false,
    load: () => import("./profile"),
  },
};

export const sections: readonly SectionEntry[] = SECTION_IDS.map((id) => SectionRegistry[id]);
export const railSections: readonly SectionEntry[] = sections.filter((s) => s.inNav);

/** The section's tint as a CSS colour; the accent for sections without one. */
export function sectionTint(section: SectionId): string {
  return designToken(SectionRegistry[section].tint ?? "colors.accent", "currentColor");
}

/** The panel background of a section: a glow of its tint rising from the bottom, if it has one. */
export function sectionBackground(section: SectionId): string {
  const canvas = designToken("colors.canvas", "black");
  const tint = SectionRegistry[section].tint;
  if (!tint) return canvas;
  const t = designToken(tint, "transparent");
  return `radial-gradient(135% 95% at 50% 106%, color-mix(in oklab, ${t} 20%, ${canvas}) 0%, ${canvas} 58%)`;
}
