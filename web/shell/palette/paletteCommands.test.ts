import { beforeEach, describe, expect, it, vi } from "vitest";

type Palette = typeof import("./paletteCommands");

async function loadWith(stored: string | null): Promise<Palette> {
  vi.resetModules();
  localStorage.clear();
  if (stored !== null) localStorage.setItem("voram:command-recents", stored);
  return import("./paletteCommands");
}

/** The results as group names with their command ids. */
const shape = (palette: Palette, query: string) =>
  palette.paletteResults(query, palette.recents()).groups.map((g) => [g.name, g.items.map((i) => i.command.id)]);

describe("matching", () => {
  let palette: Palette;
  beforeEach(async () => {
    palette = await loadWith(null);
  });

  it.each([
    ["set", "Settings", { score: 21, positions: [0, 1, 2] }],
    ["", "Settings", { score: 0, positions: [] }],
    ["SG", "Settings", { score: 1 + 8 + 1, positions: [0, 6] }],
    ["dl", "Your DMs land here.", { score: 1 + 8 + 1 + 8 - 5, positions: [5, 9] }],
    ["ms", "Messages", { score: 1 + 8 + 1, positions: [0, 2] }],
    ["x", "Settings", undefined],
    ["tes", "Settings", undefined],
  ])("%s against %s", (query, text, expected) => {
    expect(palette.fuzzyScore(query, text)).toEqual(expected);
  });

  it("splits a label into matched and unmatched runs", () => {
    expect(palette.highlightRuns("Settings", [0, 1, 4])).toEqual([
      { text: "Se", matched: true },
      { text: "tt", matched: false },
      { text: "i", matched: true },
      { text: "ngs", matched: false },
    ]);
    expect(palette.highlightRuns("Home", [])).toEqual([{ text: "Home", matched: false }]);
  });

  it.each([
    [
      "an empty query",
      "",
      [
        ["Go to", ["go:home", "go:flare", "go:circles", "go:messages"]],
        ["Actions", ["settings"]],
      ],
    ],
    [
      "spaces only",
      "   ",
      [
        ["Go to", ["go:home", "go:flare", "go:circles", "go:messages"]],
        ["Actions", ["settings"]],
      ],
    ],
    ["a keyword only", "dms", [["Go to", ["go:messages"]]]],
    ["a keyword of settings", "keyb", [["Actions", ["settings"]]]],
    ["nothing", "zzz", []],
  ])("lists %s", (_name, query, expected) => {
    expect(shape(palette, query)).toEqual(expected);
  });

  it("a keyword match has no highlight and no label bonus", () => {
    const [item] = palette.paletteResults("dms", []).flat;
    expect(item?.positions).toEqual([]);
  });
});

describe("recents", () => {
  it.each([
    ["not an array", '{"a":1}', []],
    ["invalid JSON", "[", []],
    ["numbers among ids", '[1,"settings",2,"go:home"]', ["settings", "go:home"]],
  ])("read from a stored value that is %s", async (_name, stored, expected) => {
    const palette = await loadWith(stored);
    expect(palette.recents()).toEqual(expected);
  });

  it("are listed first on an empty query as rows of their own; unknown ids are not shown", async () => {
    const palette = await loadWith('["settings","gone","go:home"]');
    expect(shape(palette, "")).toEqual([
      ["Recent", ["settings", "go:home"]],
      ["Go to", ["go:home", "go:flare", "go:circles", "go:messages"]],
      ["Actions", ["settings"]],
    ]);
    expect(palette.paletteResults("", palette.recents()).flat).toHaveLength(7);
  });

  it("keep the last five distinct, most recent first, stored", async () => {
    const palette = await loadWith(null);
    const opened: string[] = [];
    const workspace = { openSection: (section: string) => opened.push(section) };
    for (const command of palette.paletteCommands) palette.runPaletteCommand(command, workspace);
    expect(opened).toEqual(["home", "flare", "circles", "messages"]);
    expect(palette.recents()).toEqual(["settings", "go:messages", "go:circles", "go:flare", "go:home"]);
    palette.recordRecentCommand("go:flare");
    palette.recordRecentCommand("go:new");
    expect(palette.recents()).toEqual(["go:new", "go:flare", "settings", "go:messages", "go:circles"]);
    expect(JSON.parse(localStorage.getItem("voram:command-recents")!)).toEqual(palette.recents());
  });
});
