import { afterEach, describe, expect, it, vi } from "vitest";
import { render } from "solid-js/web";
import type { JSX } from "solid-js";
vi.mock("../shell/auth", () => ({ useAuth: () => ({}) }));
vi.mock("../shell/onboarding/onboardingStore", async (actual) => ({
  ...(await actual<typeof import("../shell/onboarding/onboardingStore")>()),
  onboardingServiceOf: () => ({ usernameAvailable: async () => true, identityId: () => "u1" }),
}));
const { CommentsPanel } = await import("../sections/home/CommentsPanel");
const { OnboardingWizard } = await import("../shell/onboarding/OnboardingWizard");
import type { FeedApi } from "../sections/home/feedStore";
import { CreateFlareDialog } from "../sections/flare/CreateFlareDialog";
import type { FlaresApi } from "../sections/flare/flaresStore";
import { CreateCircleDialog } from "../sections/circles/CreateCircleDialog";

let dispose: (() => void) | undefined;
afterEach(() => {
  dispose?.();
  document.body.innerHTML = "";
});

function mount(view: () => JSX.Element) {
  const host = document.createElement("div");
  document.body.append(host);
  dispose = render(view, host);
  return host;
}

const type = (field: HTMLInputElement | HTMLTextAreaElement, text: string) => {
  field.value = text;
  field.dispatchEvent(new InputEvent("input", { bubbles: true }));
};
const button = (name: RegExp) => [...document.querySelectorAll("button")].find((b) => name.test(b.textContent ?? ""))!;

const feedApi = { comments: vi.fn(async () => []), createComment: vi.fn(async () => {}) } as unknown as FeedApi;
const flaresApi = { create: vi.fn(async () => {}) } as unknown as FlaresApi;
const games = [{ id: "g1", name: "Chess", iconUrl: null, coverUrl: null }];

function toProfileStep() {
  type(document.querySelector<HTMLInputElement>("input")!, "ada_x");
  button(/^Lock in$/).click();
}

// Each field over its limit: [name, view, the field, its limit, the send button, other fields to fill].
const fields: [string, () => JSX.Element, string, number, RegExp, (() => void)?][] = [
  ["a comment", () => <CommentsPanel postId="p1" api={feedApi} onClose={() => {}} />, "aside input", 500, /^Send$/],
  [
    "a flare title",
    () => <CreateFlareDialog games={games} api={flaresApi} onClose={() => {}} onCreated={() => {}} />,
    "#flare-title",
    80,
    /^Light it$|^Post|Flare/i,
    () => button(/Chess/).click(),
  ],
  [
    "a flare's details",
    () => <CreateFlareDialog games={games} api={flaresApi} onClose={() => {}} onCreated={() => {}} />,
    "#flare-details",
    200,
    /^Light it$|^Post|Flare/i,
    () => {
      button(/Chess/).click();
      type(document.querySelector<HTMLInputElement>("#flare-title")!, "Ranked tonight");
    },
  ],
  [
    "an onboarding display name",
    () => <OnboardingWizard />,
    "[aria-describedby=onboarding-name-limit]",
    50,
    /^Next$/,
    toProfileStep,
  ],
  [
    "an onboarding bio",
    () => <OnboardingWizard />,
    "[aria-describedby=onboarding-bio-limit]",
    160,
    /^Next$/,
    toProfileStep,
  ],
  [
    "a circle name",
    () => <CreateCircleDialog friends={[]} create={vi.fn()} onClose={() => {}} onCreated={() => {}} />,
    "input[name=circle-name]",
    50,
    /^Circle up$/,
  ],
];

describe("a field over its length limit", () => {
  it.each(fields)(
    "keeps %s whole, says it is too long and refuses to send it",
    (_, view, selector, max, send, fillOthers) => {
      mount(view);
      fillOthers?.();
      const field = document.querySelector<HTMLInputElement>(selector)!;
      expect(field.maxLength).toBe(-1);
      const long = "é".repeat(max + 1);
      type(field, long);
      expect(field.value).toBe(long);
      expect(document.body.textContent).toContain(`${max + 1} of ${max} characters: too long.`);
      expect(button(send).disabled).toBe(true);

      type(field, "é".repeat(max));
      expect(document.body.textContent).not.toContain("too long");
      expect(button(send).disabled).toBe(false);
    },
  );
});
