import { afterEach, expect, it } from "vitest";
import { render } from "solid-js/web";
import { countPanels } from "../layoutTree";
import { startRailDrag } from "./dragDock";
import { useWorkspace } from "./useWorkspace";
import { WorkspaceProvider } from "./WorkspaceProvider";
import type { WorkspaceStore } from "./workspaceStore";

afterEach(() => document.body.replaceChildren());

const pointer = (type: string, x: number, y: number) =>
  new MouseEvent(type, { clientX: x, clientY: y, cancelable: true }) as PointerEvent;

/** Drags the Flare icon onto the middle of the store's first panel. */
function dropOnFirstPanel(store: WorkspaceStore): void {
  const panel = Object.assign(document.createElement("section"), {
    getBoundingClientRect: () => new DOMRect(0, 0, 1000, 600),
  });
  panel.dataset.leafId = store.root()!.id;
  document.elementFromPoint = () => panel;
  startRailDrag("flare", pointer("pointerdown", 100, 100), () => {});
  window.dispatchEvent(pointer("pointermove", 500, 300));
  window.dispatchEvent(pointer("pointerup", 500, 300));
}

function mount(): { store: WorkspaceStore; dispose: () => void } {
  let store!: WorkspaceStore;
  const Probe = () => {
    store = useWorkspace();
    return null;
  };
  const dispose = render(
    () => (
      <WorkspaceProvider>
        <Probe />
      </WorkspaceProvider>
    ),
    document.body.appendChild(document.createElement("div")),
  );
  return { store, dispose };
}

it("gives each window its own store, which takes the rail's drops only while it is mounted", () => {
  const first = mount();
  first.dispose();
  const second = mount();
  expect(second.store).not.toBe(first.store);

  dropOnFirstPanel(second.store);
  expect([countPanels(first.store.root()), countPanels(second.store.root())]).toEqual([1, 2]);

  second.dispose();
  dropOnFirstPanel(second.store);
  expect(countPanels(second.store.root())).toBe(2);
});
