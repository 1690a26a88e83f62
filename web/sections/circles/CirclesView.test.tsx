import { afterEach, beforeEach, expect, it, vi } from "vitest";
import type { CircleMember } from "../../sdk";
import { renderWithChat } from "../../shell/chat/renderWithChat";
import { conversation, FakeGateway } from "../../shell/chat/testing";
import type { CirclesApi } from "./circlesStore";
import { CirclesView } from "./CirclesView";
import { circle, ME, member } from "./testing";
import { stubResizeObserver } from "../../ui/testing/resizeObserver";

// Member requests wait until the test answers them.
let asked: { circleId: string; answer: (members: CircleMember[]) => void }[] = [];
const api = {
  myCircles: async () => [circle("k1"), circle("k2")],
  circleMembers: (circleId: string) => new Promise<CircleMember[]>((answer) => asked.push({ circleId, answer })),
  friends: async () => [],
  removeMember: async () => {},
} as unknown as CirclesApi;

const answerMembers = (circleId: string, userIds: string[]) =>
  asked
    .find((a) => a.circleId === circleId)!
    .answer([member(ME, "owner", circleId), ...userIds.map((id) => member(id, "member", circleId))]);

let dispose = () => {};
beforeEach(() => {
  asked = [];
  stubResizeObserver();
});
afterEach(() => {
  dispose();
  document.body.innerHTML = "";
  vi.unstubAllGlobals();
});

async function mount() {
  const gateway = new FakeGateway();
  gateway.auto.set("UPDATE_PRESENCE", () => ({}));
  gateway.auto.set("SUBSCRIBE_PRESENCE", () => ({ presences: [] }));
  gateway.auto.set("FETCH_DM_REQUESTS", () => ({ requests: [] }));
  gateway.auto.set("FETCH_HISTORY", () => ({ messages: [], has_more: false }));
  gateway.auto.set("CONVERSATION_STATS", () => ({ messages_last_7_days: 0, daily: [] }));
  gateway.auto.set("FETCH_CONVERSATIONS", () => ({
    conversations: ["k1", "k2"].map((id) => conversation(`conv-${id}`, { conversation_type: "Group", circle_id: id })),
  }));
  const rendered = renderWithChat(() => <CirclesView api={api} />, { gateway, identityId: ME });
  dispose = rendered.dispose;
  const { host } = rendered;
  await vi.waitFor(() => expect(host.querySelectorAll("[data-circle-id]")).toHaveLength(2));
  return host;
}

const row = (host: HTMLElement, id: string) => host.querySelector<HTMLButtonElement>(`[data-circle-id=${id}]`)!;
const members = (host: HTMLElement) =>
  [...host.querySelectorAll("[data-member-id]")].map((el) => el.getAttribute("data-member-id"));
const membersTab = (host: HTMLElement) =>
  [...host.querySelectorAll<HTMLButtonElement>("[role=tab]")].find((tab) => tab.textContent === "Members")!.click();

it("keeps the list and the focus while another circle's members load, and shows only that circle's members", async () => {
  const host = await mount();
  row(host, "k1").click();
  answerMembers("k1", ["u-nyx"]);
  membersTab(host);
  await vi.waitFor(() => expect(members(host)).toEqual([ME, "u-nyx"]));

  const next = row(host, "k2");
  next.focus();
  next.click();
  membersTab(host);
  await Promise.resolve();
  expect([next.isConnected, document.activeElement, members(host)]).toEqual([true, next, []]);
  // The members area says it is loading; the list stays.
  expect(host.textContent).toContain("Loading…");

  answerMembers("k2", ["u-ash"]);
  await vi.waitFor(() => expect(members(host)).toEqual([ME, "u-ash"]));
  expect(document.activeElement).toBe(next);
});

it("keeps the members and the focused button on screen while the list reloads after a removal", async () => {
  const host = await mount();
  row(host, "k1").click();
  answerMembers("k1", ["u-nyx", "u-ash"]);
  membersTab(host);
  await vi.waitFor(() => expect(members(host)).toEqual([ME, "u-nyx", "u-ash"]));

  asked = [];
  const remove = host.querySelector<HTMLButtonElement>("[data-member-id=u-nyx] button")!;
  remove.focus();
  remove.click();
  await vi.waitFor(() => expect(asked).toHaveLength(1));
  expect([remove.isConnected, document.activeElement, members(host)]).toEqual([true, remove, [ME, "u-nyx", "u-ash"]]);

  answerMembers("k1", ["u-ash"]);
  await vi.waitFor(() => expect(members(host)).toEqual([ME, "u-ash"]));
});
