import { afterEach, expect, it, vi } from "vitest";
import { render } from "solid-js/web";
import { SectionHost } from "./SectionHost";
import { SectionRegistry } from "./registry";

const original = { flare: SectionRegistry.flare.load, messages: SectionRegistry.messages.load };
let dispose = () => {};
afterEach(() => {
  dispose();
  Object.assign(SectionRegistry.flare, { load: original.flare });
  Object.assign(SectionRegistry.messages, { load: original.messages });
  vi.restoreAllMocks();
});

const waitFor = async (check: () => boolean) => {
  for (let i = 0; i < 50 && !check(); i++) await new Promise((r) => setTimeout(r, 5));
  expect(check()).toBe(true);
};

it("shows loading, contains a failed load in an error box, and loads again on Try again", async () => {
  const error = vi.spyOn(console, "error").mockImplementation(() => {});
  let attempts = 0;
  SectionRegistry.flare.load = () =>
    ++attempts === 1
      ? Promise.reject(new Error("chunk missing"))
      : Promise.resolve({ default: (p) => <p>flare {p.instanceId}</p> });
  // Clicks reach Solid's handlers through the document.
  const host = document.body.appendChild(document.createElement("div"));
  dispose = render(() => <SectionHost section="flare" instanceId="i1" />, host);
  expect(host.textContent).toBe("Loading…");
  await waitFor(() => host.textContent!.includes("This didn't load. Try again."));
  expect(error).toHaveBeenCalledWith("section failed to render", expect.any(Error));
  host.querySelector("button")!.click();
  await waitFor(() => host.textContent === "flare i1");
  expect(attempts).toBe(2);
});

it("contains a section that throws while rendering", async () => {
  vi.spyOn(console, "error").mockImplementation(() => {});
  // A section not loaded before: each section's component is loaded once per page.
  SectionRegistry.messages.load = () =>
    Promise.resolve({
      default: () => {
        throw new Error("boom");
      },
    });
  const host = document.createElement("div");
  dispose = render(() => <SectionHost section="messages" instanceId="i2" />, host);
  await waitFor(() => host.textContent!.includes("Try again"));
});
