// @vitest-environment node
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { catalogue } from "./catalogue";

function memoryStorage(initial: Record<string, string> = {}) {
  const entries = new Map(Object.entries(initial));
  return {
    entries,
    getItem: (key: string) => entries.get(key) ?? null,
    setItem: (key: string, value: string) => void entries.set(key, value),
  };
}

/** A fresh page load: the runtime's once-per-load state starts anew. */
async function load(opts: { stored?: string; languages?: string[]; language?: string }) {
  const storage = memoryStorage(opts.stored === undefined ? {} : { "voram:locale": opts.stored });
  const reload = vi.fn();
  vi.stubGlobal("localStorage", storage);
  vi.stubGlobal("navigator", { languages: opts.languages ?? [], language: opts.language ?? "" });
  vi.stubGlobal("window", { location: { reload } });
  vi.resetModules();
  const i18n = await import("./index");
  return { i18n, storage, reload };
}

afterEach(() => vi.unstubAllGlobals());

describe("currentLocale", () => {
  it.each([
    { stored: undefined, languages: ["de-DE"], locale: "de" },
    { stored: "fr", languages: ["en-US"], locale: "en" },
    { stored: "De", languages: ["en-US"], locale: "de" },
    { stored: "EN", languages: ["de"], locale: "en" },
    { stored: undefined, languages: ["de-AT"], locale: "de" },
    { stored: undefined, languages: ["en-GB", "de"], locale: "en" },
    { stored: undefined, languages: ["fr-FR", "de"], locale: "de" },
    { stored: undefined, languages: ["DE-ch"], locale: "de" },
    { stored: undefined, languages: ["fr-FR", "es"], locale: "en" },
    { stored: undefined, languages: [], language: "de-DE", locale: "de" },
    { stored: "", languages: [], locale: "en" },
  ])("stored $stored, browser $languages $language: $locale, then stored", async (c) => {
    const { i18n, storage } = await load(c);
    expect(i18n.currentLocale()).toBe(c.locale);
    expect(storage.entries.get("voram:locale")).toBe(c.locale);
  });

  it("keeps the locale first taken from the browser when the browser's language changes", async () => {
    const { i18n } = await load({ languages: ["de-DE"] });
    expect(i18n.currentLocale()).toBe("de");
    vi.stubGlobal("navigator", { languages: ["en-US"], language: "en-US" });
    expect(i18n.currentLocale()).toBe("de");
  });

  it("follows a locale stored by another window", async () => {
    const { i18n, storage } = await load({ stored: "en" });
    expect(i18n.currentLocale()).toBe("en");
    storage.entries.set("voram:locale", "de");
    expect(i18n.currentLocale()).toBe("de");
  });

  it("falls back to the browser when storage fails", async () => {
    vi.stubGlobal("localStorage", {
      getItem: () => {
        throw new Error("denied");
      },
      setItem: () => {
        throw new Error("denied");
      },
    });
    vi.stubGlobal("navigator", { languages: ["de"], language: "de" });
    vi.resetModules();
    const i18n = await import("./index");
    expect(i18n.currentLocale()).toBe("de");
    expect(i18n.m.userMenu.signOut()).toBe("Abmelden");
  });
});

describe("changeLocale", () => {
  it.each([
    { from: "en", to: "de", reloadAsked: true, reloads: true },
    { from: "en", to: "en", reloadAsked: true, reloads: false },
    { from: "de", to: "en", reloadAsked: false, reloads: false },
  ] as const)("$from to $to (reload asked: $reloadAsked) reloads: $reloads", async (c) => {
    const { i18n, storage, reload } = await load({ stored: c.from });
    i18n.changeLocale(c.to, c.reloadAsked);
    expect(storage.entries.get("voram:locale")).toBe(c.to);
    expect(reload).toHaveBeenCalledTimes(c.reloads ? 1 : 0);
  });
});

describe("messages", () => {
  let i18n: Awaited<ReturnType<typeof load>>["i18n"];
  beforeEach(async () => ({ i18n } = await load({ stored: "en" })));

  it("answer in the locale in force, or in the one asked for", () => {
    const { m } = i18n;
    expect(m.birthDate.ageCleared({ age: 17 })).toBe("Age 17 · cleared to drop");
    expect(m.birthDate.ageCleared({ age: 17 }, { locale: "de" })).toBe("Alter 17 · klar zum Drop");
    expect(m.sectionHost.loading(undefined, { locale: "fr" })).toBe("Lädt…");
    expect(m.profile.searchEmpty({ query: "apex" })).toBe('Nothing found for "apex".');
    expect(m.profile.searchEmpty({ query: "apex" }, { locale: "de" })).toBe('Nichts gefunden für „apex".');
    i18n.changeLocale("de", false);
    expect(m.birthDate.waitDays({ age: 12, days: 40 })).toBe(
      "Erst 12 — aber in 40 Tagen bist du startklar. Komm wieder!",
    );
    // @ts-expect-error a message with inputs needs them
    m.update.readyBody();
  });

  it("insert inputs verbatim, never reading them as patterns or placeholders", () => {
    const { m } = i18n;
    expect(m.chat.typing({ name: "$& {name} $1" })).toBe("$& {name} $1 is typing…");
    expect(m.home.flareSlots({ current: 0, max: "5" })).toBe("0 of 5 in");
  });

  it("keep equal English texts of different screens apart", () => {
    const { m } = i18n;
    const de = { locale: "de" };
    expect(m.home.following(undefined, de)).not.toBe(m.home.followingButton(undefined, de));
    expect(m.signIn.continueWithSteam()).toBe(m.signIn.steamEmailContinue());
  });
});

describe("catalogue", () => {
  const messages = Object.entries(catalogue).flatMap(([screen, texts]) =>
    Object.entries(texts).map(([key, [en, de]]) => ({ id: `${screen}.${key}`, en, de })),
  );
  const inputs = (text: string) => [...text.matchAll(/\{(\w+)\}/g)].map((match) => match[1]).sort();
  const known = new Set(
    "age days xp mode count remaining level username date picked max query name provider current minutes hours weeks version score".split(
      " ",
    ),
  );

  it("holds 372 messages, 38 of them with inputs", () => {
    expect(messages).toHaveLength(372);
    expect(messages.filter((message) => inputs(message.en).length > 0)).toHaveLength(38);
  });

  it("has both texts of every message, with the same known inputs", () => {
    for (const { id, en, de } of messages) {
      expect(en.trim(), id).not.toBe("");
      expect(de.trim(), id).not.toBe("");
      expect(inputs(de), id).toEqual(inputs(en));
      for (const name of inputs(en)) expect(known.has(name!), `${id}: {${name}}`).toBe(true);
      expect(en.replace(/\{\w+\}/g, ""), `${id}: stray brace`).not.toMatch(/[{}]/);
    }
  });
});
