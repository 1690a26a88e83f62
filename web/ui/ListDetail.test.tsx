import { createSignal } from "solid-js";
import { render } from "solid-js/web";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { ListDetail } from "./ListDetail";

// The panel's width as the observer reports it; jsdom lays nothing out.
let resize = (_width: number) => {};
beforeEach(() => {
  vi.stubGlobal(
    "ResizeObserver",
    class {
      constructor(private readonly report: () => void) {}
      observe(element: HTMLElement) {
        resize = (width) => {
          Object.defineProperty(element, "clientWidth", { value: width, configurable: true });
          this.report();
        };
      }
      disconnect() {}
    },
  );
});
let dispose = () => {};
afterEach(() => {
  dispose();
  document.body.innerHTML = "";
  vi.unstubAllGlobals();
});

function mount(width: number) {
  const [paneOpen, setPaneOpen] = createSignal(false);
  const host = document.body.appendChild(document.createElement("div"));
  dispose = render(
    () => (
      <ListDetail
        paneOpen={paneOpen()}
        onBack={() => setPaneOpen(false)}
        backLabel="Conversations"
        list={
          <button type="button" data-row onClick={() => setPaneOpen(true)}>
            Nyx
          </button>
        }
        pane={<input data-composer />}
      />
    ),
    host,
  );
  resize(width);
  const shown = (selector: string) => {
    const element = host.querySelector(selector);
    // Hidden by a class that sets display:none on the element or an ancestor inside the view.
    for (let at = element; at && at !== host; at = at.parentElement) if (at.classList.contains("d_none")) return false;
    return element !== null;
  };
  return { host, shown, row: () => host.querySelector<HTMLButtonElement>("[data-row]")! };
}

describe("list and pane", () => {
  it.each([305, 480, 699])(
    "show one at a time in a %i px panel, with a way back that keeps the keyboard's place",
    (width) => {
      const { host, shown, row } = mount(width);
      expect([shown("[data-row]"), shown("[data-composer]"), shown("[data-list-back]")]).toEqual([true, false, false]);

      row().focus();
      row().click();
      expect([shown("[data-row]"), shown("[data-composer]"), shown("[data-list-back]")]).toEqual([false, true, true]);
      const back = host.querySelector<HTMLButtonElement>("[data-list-back]")!;
      expect(back.textContent).toBe("Conversations");
      expect(document.activeElement).toBe(back);

      back.click();
      expect([shown("[data-row]"), shown("[data-composer]"), shown("[data-list-back]")]).toEqual([true, false, false]);
      expect(document.activeElement).toBe(row());
    },
  );

  it("stand side by side in a wide panel, and switch as the panel narrows and widens", () => {
    const { shown, row } = mount(1000);
    expect([shown("[data-row]"), shown("[data-composer]"), shown("[data-list-back]")]).toEqual([true, true, false]);
    row().click();
    expect([shown("[data-row]"), shown("[data-composer]"), shown("[data-list-back]")]).toEqual([true, true, false]);
    resize(480);
    expect([shown("[data-row]"), shown("[data-composer]"), shown("[data-list-back]")]).toEqual([false, true, true]);
    resize(1000);
    expect([shown("[data-row]"), shown("[data-composer]"), shown("[data-list-back]")]).toEqual([true, true, false]);
  });
});
