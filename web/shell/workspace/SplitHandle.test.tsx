import { afterEach, expect, it, vi } from "vitest";
import { render } from "solid-js/web";
import { SplitHandle } from "./SplitHandle";
import { WorkspaceProvider } from "./WorkspaceProvider";
import { createWorkspaceStore } from "./workspaceStore";

afterEach(() => {
  vi.unstubAllGlobals();
  document.body.replaceChildren();
});

it("a drag of the strip resizes once a frame by what the pointer moved, and saves once when it ends", () => {
  const frames: FrameRequestCallback[] = [];
  vi.stubGlobal("requestAnimationFrame", (callback: FrameRequestCallback) => frames.push(callback));
  const runFrame = () => frames.splice(0).forEach((callback) => callback(0));
  Object.assign(HTMLElement.prototype, {
    setPointerCapture() {},
    hasPointerCapture: () => true,
    releasePointerCapture() {},
  });
  const workspace = createWorkspaceStore();
  const resized = vi.spyOn(workspace, "resize").mockImplementation(() => {});
  const saved = vi.spyOn(workspace, "pushTree").mockImplementation(() => {});
  const split = document.body.appendChild(document.createElement("div"));
  Object.defineProperty(split, "clientWidth", { value: 1000 });
  render(
    () => (
      <WorkspaceProvider store={workspace}>
        <SplitHandle splitId="s" index={0} dir="row" share={50} />
      </WorkspaceProvider>
    ),
    split,
  );
  const strip = split.querySelector<HTMLElement>("[role=separator]")!;
  const pointer = (type: string, x: number) => new MouseEvent(type, { clientX: x, bubbles: true }) as PointerEvent;

  strip.dispatchEvent(pointer("pointerdown", 500));
  for (const x of [510, 520, 530]) strip.dispatchEvent(pointer("pointermove", x));
  runFrame();
  strip.dispatchEvent(pointer("pointermove", 540));
  runFrame();
  strip.dispatchEvent(pointer("pointermove", 560));
  expect([resized.mock.calls.length, saved.mock.calls.length]).toEqual([2, 0]);
  strip.dispatchEvent(pointer("pointerup", 560));
  expect(resized.mock.calls.map(([, , delta]) => delta)).toEqual([0.03, 0.01, 0.02].map((d) => expect.closeTo(d)));
  expect(saved).toHaveBeenCalledTimes(1);
});
