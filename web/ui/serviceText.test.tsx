import { afterEach, expect, it, vi } from "vitest";
import { render } from "solid-js/web";
import type { JSX } from "solid-js";
import type { AdCard, Comment, FlareCard, PublicUser } from "../sdk";
import type { FeedApi } from "../sections/home/feedStore";
import type { ProfileApi } from "../sections/profile/page/profileStore";
import { serviceText } from "./serviceText";

vi.mock("../shell/auth", () => ({ useAuth: () => ({}) }));
const { CommentsPanel } = await import("../sections/home/CommentsPanel");
const { PeoplePanel } = await import("../sections/profile/page/PeoplePanel");
const { CreateCircleDialog } = await import("../sections/circles/CreateCircleDialog");
const { default: ReportDialog } = await import("../sections/profile/dialogs/ReportDialog");
const { AdCardSlide, FlareCardSlide } = await import("../sections/home/CardSlides");

let dispose: (() => void) | undefined;
afterEach(() => {
  dispose?.();
  document.body.innerHTML = "";
});

// An unbroken name with a direction override in it: it must be cut or wrapped and kept isolated.
const LONG = `${"W".repeat(300)}\u202Eevil`;
const person = {
  id: "u1",
  username: `${LONG}_handle`,
  displayName: `${LONG}_name`,
  avatarUrl: null,
  level: 3,
  isFriend: false,
  isFollowedByMe: false,
} as unknown as PublicUser;
const comment = { id: "c1", content: `${LONG}_comment`, likeCount: 0, author: person } as unknown as Comment;
const feedApi = { comments: async () => [comment], createComment: async () => {} } as unknown as FeedApi;
const profileApi = { people: async () => [person] } as unknown as ProfileApi;

const settle = () => new Promise((resolve) => setTimeout(resolve, 0));
/** The element holding exactly the given text, and whether it carries one of the shared styles. */
function styled(text: string) {
  const holder = [...document.body.querySelectorAll("*")].find((el) =>
    [...el.childNodes].some((n) => n.nodeType === 3 && n.textContent?.includes(text)),
  );
  expect(holder, text).toBeDefined();
  return Object.values(serviceText).some((classes) => classes.split(" ").every((c) => holder!.classList.contains(c)));
}

it.each<[string, () => JSX.Element, string[]]>([
  [
    "a comment's author and text",
    () => <CommentsPanel postId="p1" api={feedApi} onClose={() => {}} />,
    ["_handle", "_comment"],
  ],
  [
    "a people list's name and handle",
    () => <PeoplePanel userId="u0" list="followers" api={profileApi} onOpenProfile={() => {}} onBack={() => {}} />,
    ["_name", "_handle"],
  ],
  [
    "the friends to pick for a circle",
    () => <CreateCircleDialog friends={[person]} create={vi.fn()} onClose={() => {}} onCreated={() => {}} />,
    ["_name"],
  ],
  [
    "the name in the report dialog",
    () => <ReportDialog userId="u1" username={`${LONG}_handle`} report={vi.fn()} onClose={() => {}} />,
    ["_handle"],
  ],
  [
    "a flare card's title and description",
    () => (
      <FlareCardSlide
        card={{ title: `${LONG}_title`, description: `${LONG}_description` } as unknown as FlareCard}
        onOpen={() => {}}
      />
    ),
    ["_title", "_description"],
  ],
  [
    "an ad card's headline and button",
    () => (
      <AdCardSlide
        card={{ headline: `${LONG}_headline`, ctaText: `${LONG}_cta`, ctaUrl: "https://ads.example" } as AdCard}
        near={false}
        onOpen={() => {}}
      />
    ),
    ["_headline", "_cta"],
  ],
])("sets %s as service text", async (_, view, texts) => {
  const host = document.createElement("div");
  document.body.append(host);
  dispose = render(view, host);
  await settle();
  for (const text of texts) expect(styled(text), text).toBe(true);
});
