import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { resolveCursorName } from "./cursorTable";
import { cursorTransform, hoveredSprite, nearWindowEdge } from "./BrandedCursor";

describe("resolveCursorName", () => {
  it.each([
    [undefined, "pointer"],
    ["", "pointer"],
    ["pointer", "pointer"],
    ["busy", "busy"],
    ["grabhand", "grabhand"],
    ["ew-resize", "horz"],
    ["copy", "add"],
    [" pointer , text", "link"],
    ["wait", "busy"],
    ["nonsense", "pointer"],
    ["url(x.png), auto", "pointer"],
  ])("%j -> %s", (name, sprite) => {
    expect(resolveCursorName(name)).toBe(sprite);
  });
});

describe("hoveredSprite", () => {
  const build = (html: string) => {
    document.body.innerHTML = html;
    return (id: string) => document.getElementById(id);
  };
  it.each([
    ['<div data-cursor="ew-resize"><span id="t"></span></div>', "horz"],
    ['<button data-cursor=""><span id="t"></span></button>', "link"],
    ['<input id="t" type="checkbox">', "link"],
    ['<input id="t" type="email">', "text"],
    ['<textarea id="t"></textarea>', "text"],
    ['<a href="/x"><b id="t"></b></a>', "link"],
    ['<a><b id="t"></b></a>', "pointer"],
    ['<label for="f"><i id="t"></i></label><input id="f">', "link"],
    ['<label><i id="t"></i><input></label>', "link"],
    ['<label for="none"><i id="t"></i></label>', "pointer"],
    ['<div role="button"><i id="t"></i></div>', "link"],
    ['<p id="t"></p>', "pointer"],
  ])("%s -> %s", (html, sprite) => {
    expect(hoveredSprite(build(html)("t"))).toBe(sprite);
  });
});

describe("nearWindowEdge (800 x 600)", () => {
  it.each([
    [5, 300, true],
    [15, 15, true],
    [15, 300, false],
    [400, 593, true],
    [785, 590, true],
    [400, 300, false],
  ])("(%i, %i) -> %s", (x, y, hidden) => {
    expect(nearWindowEdge(x, y, 800, 600)).toBe(hidden);
  });
});

describe("cursorTransform", () => {
  it("lands the hotspot on the pointer at every size", () => {
    expect(cursorTransform("pointer", 42, 100, 50)).toBe("translate(98.6875px, 48.6875px) scale(1.3125)");
    const [, tx, ty, s] = /translate\(([-\d.]+)px, ([-\d.]+)px\) scale\(([-\d.]+)\)/
      .exec(cursorTransform("horz", 32, 200, 200))!
      .map(Number);
    expect(s).toBeCloseTo(1.45);
    expect(tx! + 14 * s!).toBeCloseTo(200);
    expect(ty! + 14 * s!).toBeCloseTo(200);
  });
});

describe("cursor setting", () => {
  beforeEach(() => {
    localStorage.clear();
    vi.resetModules();
  });
  afterEach(() => {
    document.documentElement.classList.remove("native-cursor");
  });

  it.each([
    ["Branded", "xl", "native", "md"],
    ["branded", "lg", "branded", "lg"],
    [null, null, "native", "md"],
  ])("stored %j / %j read as %s / %s", async (mode, size, expectedMode, expectedSize) => {
    if (mode) localStorage.setItem("voram:desktop:cursor-mode", mode);
    if (size) localStorage.setItem("voram:desktop:cursor-size", size);
    const store = await import("./cursorStore");
    expect([store.cursorMode(), store.cursorSize()]).toEqual([expectedMode, expectedSize]);
  });

  it("follows another window's change and keeps the setting when storage refuses", async () => {
    const store = await import("./cursorStore");
    localStorage.setItem("voram:desktop:cursor-mode", "branded");
    window.dispatchEvent(new StorageEvent("storage", { key: "voram:desktop:cursor-mode" }));
    expect(store.cursorMode()).toBe("branded");
    const refuse = vi.spyOn(Storage.prototype, "setItem").mockImplementation(() => {
      throw new Error("quota");
    });
    store.setCursorSize("lg");
    refuse.mockRestore();
    expect(store.cursorSize()).toBe("md");
  });

  it("applies the mode to the root, hides the element in native mode and shows the override", async () => {
    const store = await import("./cursorStore");
    const { BrandedCursor } = await import("./BrandedCursor");
    // The same runtime as the freshly loaded modules.
    const { render } = await import("solid-js/web");
    const host = document.createElement("div");
    document.body.append(host);
    const unmount = render(() => <BrandedCursor />, host);
    const element = host.querySelector<HTMLElement>("[data-cursor-sprite]")!;
    expect(document.documentElement.classList.contains("native-cursor")).toBe(true);
    store.setCursorMode("branded");
    expect(document.documentElement.classList.contains("native-cursor")).toBe(false);
    const button = document.createElement("button");
    document.body.append(button);
    button.dispatchEvent(new PointerEvent("pointermove", { bubbles: true, clientX: 300, clientY: 300 }));
    expect(element.hidden).toBe(false);
    expect(element.dataset.cursorSprite).toBe("link");
    store.setCursorOverride("move");
    expect(element.dataset.cursorSprite).toBe("move");
    expect(element.style.transform).toBe("translate(286px, 286px) scale(1)");
    store.setCursorMode("native");
    expect(element.hidden).toBe(true);
    unmount();
  });
});

describe("appearance page", () => {
  it("offers the size only for the drawn cursor, and a press stores the choice and marks it current", async () => {
    localStorage.clear();
    vi.resetModules();
    const { default: AppearancePage } = await import("../../settings/AppearancePage");
    const { render } = await import("solid-js/web");
    const host = document.createElement("div");
    document.body.append(host);
    const unmount = render(() => <AppearancePage />, host);
    const button = (text: string) => [...host.querySelectorAll("button")].find((b) => b.textContent === text)!;
    const pressed = () => [...host.querySelectorAll("button[aria-pressed=true]")].map((b) => b.textContent);
    expect(pressed()).toEqual(["System"]);
    expect(host.textContent).not.toContain("Cursor size");
    button("Voram").click();
    expect(host.textContent).toContain("How large the Voram cursor renders on screen.");
    button("Large").click();
    expect(pressed()).toEqual(["Voram", "Large"]);
    expect([
      localStorage.getItem("voram:desktop:cursor-mode"),
      localStorage.getItem("voram:desktop:cursor-size"),
    ]).toEqual(["branded", "lg"]);
    unmount();
  });
});
