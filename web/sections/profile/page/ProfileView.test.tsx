import { afterEach, expect, it, vi } from "vitest";
import { Suspense } from "solid-js";
import { render } from "solid-js/web";
import type { Profile } from "../../../sdk";
import { WorkspaceProvider } from "../../../shell/workspace/WorkspaceProvider";
import type { ProfileApi } from "./profileStore";

vi.mock("../../../shell/auth", () => ({ useAuth: () => ({ sdk: { graphql: {} }, identityId: () => "u-me" }) }));
const { ProfileView } = await import("./ProfileView");

const me = {
  id: "u-me",
  username: "ada",
  displayName: "Ada",
  bio: null,
  isFollowedByMe: false,
  followerCount: 0,
  followingCount: 0,
  friendCount: 0,
  momentCount: 0,
  gamingCv: null,
  achievements: [],
  connections: [],
  favoriteGames: [],
  circles: [],
  preferredPlaytimes: [],
  preferredModes: [],
  preferredRoles: [],
  dropHighlights: [],
} as unknown as Profile;

afterEach(() => {
  document.body.textContent = "";
});

it("loads a dialog's code without taking the profile page off the screen", async () => {
  const api = {
    profile: async () => me,
    setFollow: async () => false,
    people: async () => [],
  } as unknown as ProfileApi;
  const host = document.body.appendChild(document.createElement("div"));
  // The section host's boundary, as in a panel.
  const dispose = render(
    () => (
      <WorkspaceProvider>
        <Suspense fallback={<p>Loading…</p>}>
          <ProfileView api={api} />
        </Suspense>
      </WorkspaceProvider>
    ),
    host,
  );
  const edit = await vi.waitFor(
    () => {
      const button = [...host.querySelectorAll("button")].find((b) => b.textContent?.includes("Edit profile"));
      if (!button) throw new Error(`no Edit profile yet: ${host.innerHTML.slice(0, 600)}`);
      return button;
    },
    { timeout: 8000 },
  );
  edit.click();
  expect(edit.isConnected).toBe(true);
  expect(host.textContent).not.toBe("Loading…");
  await vi.waitFor(() => expect(host.querySelector('[role="dialog"]')).not.toBeNull(), { timeout: 8000 });
  expect(edit.isConnected).toBe(true);
  dispose();
}, 20_000);
