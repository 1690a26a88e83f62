import { render } from "solid-js/web";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { installFakeBridge, removeFakeBridge, type FakeBridge } from "../../platform/testing/fakeBridge";
import { VoramClient } from "../../sdk";
import { useFakeService } from "../../sdk/testing/fakeService";
import { AuthProvider } from "../auth";
import { createAuthStore } from "../auth/authStore";
import { ForcedUpdateDialog } from "./ForcedUpdateDialog";
import { UpdateBanner } from "./UpdateBanner";
import { getInstallId, isVersionBelow } from "./updateCheck";

const fake = useFakeService();
let bridge: FakeBridge;
let host: HTMLElement;
let dispose: () => void = () => {};

beforeEach(() => {
  bridge = installFakeBridge({ answers: { "plugin:app|version": () => "0.1.0-beta.7" } });
  localStorage.clear();
  host = document.createElement("div");
  document.body.append(host);
  vi.spyOn(console, "warn").mockImplementation(() => {});
  vi.spyOn(console, "error").mockImplementation(() => {});
});
afterEach(() => {
  dispose();
  host.remove();
  removeFakeBridge();
  vi.restoreAllMocks();
});

const settle = () => new Promise((r) => setTimeout(r, 0));

describe("isVersionBelow", () => {
  it.each([
    ["0.1.0-beta.7", "0.1.0", false],
    ["0.1.0-beta.7", "0.1.1", true],
    ["0.9.9", "1", true],
    ["0.0.1", "abc", false],
    ["1.2", "1.2.0", false],
    ["0.9.12", "0.10.0", true],
    ["0.10.0", "0.9.12", false],
    ["1.7rc.0", "1.7.1", true],
    [" 2.0.0", "+2.0.0", false],
    ["1.2.3.9", "1.2.3.10", false],
  ])("%s below %s: %s", (current, minimum, below) => expect(isVersionBelow(current, minimum)).toBe(below));
});

describe("install id", () => {
  it("is made once and kept; a removed one is made anew", () => {
    const first = getInstallId();
    expect(first).toMatch(/^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$/);
    expect(getInstallId()).toBe(first);
    localStorage.removeItem("voram:install-id");
    expect(getInstallId()).not.toBe(first);
  });
});

describe("forced update dialog", () => {
  async function mountDialog() {
    const session = await fake.devSession();
    const client = new VoramClient({
      apiBaseUrl: fake.urls.rest,
      graphqlBaseUrl: fake.urls.graphql,
      wsBaseUrl: fake.urls.gateway,
    });
    client.setTokens(session.access_token);
    const store = createAuthStore(client);
    dispose = render(
      () => (
        <AuthProvider store={store}>
          <ForcedUpdateDialog />
        </AuthProvider>
      ),
      host,
    );
    await vi.waitFor(async () =>
      expect((await fake.requests()).some((r) => r.operationName === "DesktopUpdate")).toBe(true),
    );
    await settle();
  }
  const desktopUpdate = (value: unknown) =>
    fake.fail({
      service: "graphql",
      operationName: "DesktopUpdate",
      status: 200,
      body: { data: { desktopUpdate: value } },
    });

  it.each([
    ["0.1.0", false],
    ["0.1.1", true],
  ])("with the minimum %s blocks: %s, and hands the channel over", async (minimum, blocks) => {
    await desktopUpdate({ channel: "beta", minSupportedVersion: minimum });
    await mountDialog();
    await vi.waitFor(() => expect(bridge.callsOf("set_update_channel")).toEqual([{ channel: "beta" }]));
    await settle();
    expect(host.querySelector("[role=alertdialog]") !== null).toBe(blocks);
    const request = (await fake.requests()).find((r) => r.operationName === "DesktopUpdate")!;
    expect((request.body as { variables: object }).variables).toEqual({
      installId: localStorage.getItem("voram:install-id"),
      currentVersion: "0.1.0-beta.7",
      os: "linux",
      arch: "unknown",
      buildChannel: "stable",
    });
  });

  it("stays out of the way when the service cannot be asked, leaving the channel alone", async () => {
    await fake.fail({
      service: "graphql",
      operationName: "DesktopUpdate",
      status: 500,
      body: { errors: [{ message: "down" }] },
    });
    await mountDialog();
    await vi.waitFor(() =>
      expect(console.warn).toHaveBeenCalledWith("update authority unreachable, staying on stable", expect.anything()),
    );
    expect(bridge.callsOf("set_update_channel")).toEqual([]);
    expect(host.querySelector("[role=alertdialog]")).toBeNull();
  });

  it("lets the button be pressed again when nothing is staged yet", async () => {
    await desktopUpdate({ channel: "stable", minSupportedVersion: "9.0.0" });
    bridge.answer("apply_update", () => {
      throw "no update staged";
    });
    await mountDialog();
    const button = await vi.waitFor(() => host.querySelector<HTMLButtonElement>("[role=alertdialog] button")!);
    expect(host.querySelector("[role=alertdialog]")!.getAttribute("aria-label")).toBe("Update required");
    expect(button.textContent).toBe("Update and restart");
    button.click();
    expect([button.disabled, button.textContent]).toEqual([true, "Restarting…"]);
    await vi.waitFor(() => expect(button.disabled).toBe(false));
    expect(console.warn).toHaveBeenCalledWith("forced update not staged yet", "no update staged");
    button.click();
    await settle();
    expect(bridge.callsOf("apply_update")).toHaveLength(2);
  });
});

describe("update banner", () => {
  it("shows the latest staged version, hides on Later until the next one, and applies once per press", async () => {
    let finish!: () => void;
    bridge.answer("apply_update", () => new Promise<void>((r) => (finish = r)));
    dispose = render(() => <UpdateBanner />, host);
    await vi.waitFor(() => expect(bridge.listeners.size).toBe(1));
    expect(host.querySelector("[role=status]")).toBeNull();
    bridge.dispatch("update://ready", "0.1.0-beta.8");
    bridge.dispatch("update://ready", "0.1.0-beta.9");
    expect(host.querySelector("[role=status]")!.textContent).toContain("Version 0.1.0-beta.9 is staged and waiting.");
    host.querySelectorAll("button")[1]!.click();
    expect(host.querySelector("[role=status]")).toBeNull();
    bridge.dispatch("update://ready", "0.1.0-beta.9");
    const again = host.querySelector<HTMLButtonElement>("[role=status] button")!;
    again.click();
    again.click();
    expect([again.disabled, again.textContent]).toEqual([true, "Restarting…"]);
    expect(bridge.callsOf("apply_update")).toHaveLength(1);
    finish();
    dispose();
    dispose = () => {};
    await settle();
    expect(bridge.listeners.size).toBe(0);
  });
});
