import { createRoot } from "solid-js";
import { afterEach, describe, expect, it, vi } from "vitest";
import { RequestTimeoutError, VoramGraphQLError, type VoramClient } from "../../sdk";
import { createChatStore } from "../../shell/chat";
import { conversation, FakeGateway } from "../../shell/chat/testing";
import {
  activityOf,
  averageDropMinutes,
  barHeights,
  circlesApi,
  createCirclesStore,
  type CirclesApi,
} from "./circlesStore";
import { circle, ME, member, user } from "./testing";

function fakeApi(overrides: Partial<CirclesApi> = {}): CirclesApi & { calls: string[] } {
  const calls: string[] = [];
  const api: CirclesApi = {
    myCircles: async () => (calls.push("myCircles"), [circle("k1")]),
    circleMembers: async () => (calls.push("circleMembers"), [member(ME, "owner"), member("u-nyx")]),
    friends: async () => Array.from({ length: 15 }, (_, i) => user(i === 0 ? "u-nyx" : `u-f${i}`)),
    createCircle: async () => circle("k2"),
    setCirclePicture: async (_id, url) => void calls.push(`setCirclePicture ${url}`),
    deleteCircle: async () => void calls.push("deleteCircle"),
    addMember: async () => void calls.push("addMember"),
    removeMember: async (_c, u) => void calls.push(`removeMember ${u}`),
    upload: async () => (calls.push("upload"), { uploadId: "up1" }),
    uploadStatus: async () => ({ status: "processing", optimizedUrls: null }),
    ...overrides,
  };
  return Object.assign(api, { calls });
}

async function setup(api: CirclesApi) {
  const gateway = new FakeGateway();
  gateway.auto.set("UPDATE_PRESENCE", () => ({}));
  gateway.auto.set("FETCH_CONVERSATIONS", () => ({
    conversations: [conversation("conv-k1", { conversation_type: "Group", circle_id: "k1" })],
  }));
  gateway.auto.set("FETCH_DM_REQUESTS", () => ({ requests: [] }));
  gateway.auto.set("FETCH_HISTORY", () => ({ messages: [], has_more: false }));
  gateway.auto.set("SUBSCRIBE_PRESENCE", () => ({ presences: [{ user_id: "u-nyx", status: "dnd" }] }));
  gateway.auto.set("CONVERSATION_STATS", () => ({ messages_last_7_days: 3, most_active_user_id: "u-nyx", daily: [] }));
  return createRoot(() => {
    const chat = createChatStore({ gateway, identityId: () => ME });
    return { store: createCirclesStore({ api, chat, viewerId: () => ME }), gateway };
  });
}

afterEach(() => {
  vi.useRealTimers();
  vi.restoreAllMocks();
});

describe("circles store", () => {
  it("follows the selection with members, presence, the circle chat and its statistics", async () => {
    const api = fakeApi();
    const { store, gateway } = await setup(api);
    await vi.waitFor(() => expect(store.circles()).toEqual({ state: "ready", value: [circle("k1")] }));
    store.setTab("members");
    store.select("k1");
    expect(store.tab()).toBe("chat");
    await vi.waitFor(() => expect(store.memberList()).toHaveLength(2));
    await vi.waitFor(() => expect(store.statsLoaded()?.most_active_user_id).toBe("u-nyx"));
    expect(store.canManage()).toBe(true);
    expect(store.onlineCount()).toBe(1);
    // Friends outside the circle, at most twelve.
    expect(store.suggestions().map((f) => f.id)).toEqual(Array.from({ length: 12 }, (_, i) => `u-f${i + 1}`));
    expect(gateway.names()).toEqual([]);
  });

  it("leaving clears the selection and reloads the list; removing another reloads only the members", async () => {
    const api = fakeApi({
      circleMembers: async () => (
        api.calls.push("circleMembers"),
        [member("u-own", "owner"), member(ME, "admin"), member("u-nyx")]
      ),
    });
    const { store } = await setup(api);
    await vi.waitFor(() => expect(store.circles().state).toBe("ready"));
    store.select("k1");
    await vi.waitFor(() => expect(store.memberList()).toHaveLength(3));
    api.calls.length = 0;
    await store.removeMember("u-nyx");
    expect(api.calls).toEqual(["removeMember u-nyx", "circleMembers"]);
    api.calls.length = 0;
    await store.leave();
    expect(api.calls).toEqual([`removeMember ${ME}`, "myCircles"]);
    expect(store.selected()).toBeUndefined();
  });

  it("a picture counts only once processed: the address is stored and the list reloaded; 30 polls without it fail", async () => {
    vi.useFakeTimers();
    let status = "processing";
    const api = fakeApi({
      uploadStatus: async () => ({ status, optimizedUrls: status === "processed" ? ["https://cdn/p.webp"] : null }),
    });
    const { store } = await setup(api);
    await vi.waitFor(() => expect(store.circles().state).toBe("ready"));
    store.select("k1");
    const file = new File(["x"], "p.png", { type: "image/png" });

    const first = store.changePicture(file);
    expect(store.uploading()).toBe(true);
    void store.changePicture(file);
    await vi.advanceTimersByTimeAsync(2_000 * 29);
    expect(api.calls.filter((c) => c === "upload")).toHaveLength(1);
    await vi.advanceTimersByTimeAsync(2_000);
    await first;
    expect(store.uploadFailed()).toBe(true);
    expect(store.uploading()).toBe(false);
    expect(api.calls.some((c) => c.startsWith("setCirclePicture"))).toBe(false);

    api.calls.length = 0;
    status = "processed";
    const second = store.changePicture(file);
    expect(store.uploadFailed()).toBe(false);
    await vi.advanceTimersByTimeAsync(2_000);
    await second;
    expect(api.calls).toEqual(["upload", "setCirclePicture https://cdn/p.webp", "myCircles"]);
    expect(store.uploadFailed()).toBe(false);
  });

  it("a failed upload keeps the old picture and says so", async () => {
    vi.spyOn(console, "error").mockImplementation(() => {});
    const api = fakeApi({ upload: async () => Promise.reject(new Error("storage said no")) });
    const { store } = await setup(api);
    await vi.waitFor(() => expect(store.circles().state).toBe("ready"));
    store.select("k1");
    await store.changePicture(new File(["x"], "p.png", { type: "image/png" }));
    expect(store.uploadFailed()).toBe(true);
    expect(api.calls.filter((c) => c === "myCircles")).toHaveLength(1);
  });
});

describe("circle figures", () => {
  it.each([
    [20, "🔥", "active"],
    [19, "😴", "sleeping"],
    [1, "😴", "sleeping"],
    [0, "💀", "inactive"],
  ])("%i messages in 7 days read %s %s", (count, emoji, label) => {
    expect(activityOf({ messages_last_7_days: count, most_active_user_id: null, daily: [] })).toEqual({
      emoji,
      label,
      count,
    });
  });

  it("draws bars against the largest day, never under 2 %, and all-zero days at 2 %", () => {
    expect(barHeights([{ count: 0 }, { count: 1 }, { count: 4 }])).toEqual([2, 25, 100]);
    expect(barHeights([{ count: 0 }, { count: 0 }])).toEqual([2, 2]);
  });

  it("averages Drop minutes, 0 without Drops", () => {
    expect(averageDropMinutes(circle("k", { totalDrops: 0, totalDropMinutes: 50 }))).toBe(0);
    expect(averageDropMinutes(circle("k", { totalDrops: 3, totalDropMinutes: 100 }))).toBe(33);
  });

  it.each([
    [
      "its answer was lost and it landed: the landed circle, none made again",
      new TypeError("Load failed"),
      true,
      ["myCircles", "createCircle", "myCircles"],
    ],
    [
      "it timed out and did not land: made once more",
      new RequestTimeoutError(),
      false,
      ["myCircles", "createCircle", "myCircles", "createCircle"],
    ],
    [
      "the service refused it: made again without looking",
      new VoramGraphQLError([{ message: "slow down" }]),
      false,
      ["myCircles", "createCircle", "createCircle"],
    ],
  ])("a retried creation never makes a second circle: %s", async (_name, failure, landed, expected) => {
    const made = circle("k9", { name: "Duo", emoji: "🔥", color: "#ff0000" });
    let held = [circle("k1", { name: "Duo", emoji: "🔥", color: "#ff0000" })];
    const calls: string[] = [];
    const api = fakeApi({
      myCircles: async () => (calls.push("myCircles"), held),
      createCircle: async () => {
        calls.push("createCircle");
        if (calls.filter((c) => c === "createCircle").length === 1) {
          if (landed) held = [...held, made];
          throw failure;
        }
        held = [...held, made];
        return made;
      },
    });
    const { store } = await setup(api);
    await vi.waitFor(() => expect(store.circles().state).toBe("ready"));
    const variables = { name: "Duo", emoji: "🔥", color: "#ff0000", memberIds: [] };
    await expect(store.createCircle(variables)).rejects.toBe(failure);
    expect(await store.createCircle(variables)).toEqual(made);
    expect(calls).toEqual(expected);
    expect(held.filter((c) => c.id === "k9")).toHaveLength(1);
  });

  it("leaves malformed circles and members out of their lists, one console line each", async () => {
    const warn = vi.spyOn(console, "warn").mockImplementation(() => {});
    const replies: Record<string, unknown> = {
      MyCircles: { myCircles: [circle("k1"), { ...circle("k2"), name: { long: "x" } }, null] },
      CircleMembers: {
        circleMembers: [
          { ...member("u-nyx"), addedBy: null },
          { ...member("u-x"), userId: 7 },
        ],
      },
    };
    const graphql = { execute: async (document: string) => replies[/(?:query|mutation) (\w+)/.exec(document)![1]!] };
    const api = circlesApi({ graphql } as unknown as VoramClient);
    expect((await api.myCircles()).map((c) => c.id)).toEqual(["k1"]);
    expect((await api.circleMembers("k1")).map((m) => m.userId)).toEqual(["u-nyx"]);
    expect(warn.mock.calls.map((call) => call[0])).toEqual([
      "dropped a malformed circle",
      "dropped a malformed circle",
      "dropped a malformed circle member",
    ]);
  });
});
