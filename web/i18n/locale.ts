// Which language a window speaks: the stored choice, else the browser's preferred languages,
// else English. The first locale resolved in a page load is stored, so a language taken from the
// browser stays on later launches even when the system language changes.

export const availableLocales = ["en", "de"] as const;
export type Locale = (typeof availableLocales)[number];
export const baseLocale: Locale = "en";

export const localeStorageKey = "voram:locale";

let storedThisLoad = false;

function matchLocale(tag: string | null | undefined): Locale | undefined {
  if (!tag) return undefined;
  const lower = tag.toLowerCase();
  return availableLocales.find((locale) => locale === lower);
}

function readStored(): string | null {
  try {
    return localStorage.getItem(localeStorageKey);
  } catch {
    return null;
  }
}

function writeStored(locale: Locale): void {
  try {
    localStorage.setItem(localeStorageKey, locale);
  } catch {
    // Storage may be unavailable; the locale is then resolved anew on every lookup.
  }
}

function fromBrowser(): Locale | undefined {
  const languages = navigator.languages?.length ? navigator.languages : [navigator.language];
  for (const tag of languages) {
    const locale = matchLocale(tag) ?? matchLocale(tag?.split("-")[0]);
    if (locale) return locale;
  }
  return undefined;
}

/** The locale in force, resolved anew on every call. */
export function currentLocale(): Locale {
  const locale = matchLocale(readStored()) ?? fromBrowser() ?? baseLocale;
  if (!storedThisLoad) {
    storedThisLoad = true;
    writeStored(locale);
  }
  return locale;
}

/** Stores the new locale; reloads the page (when asked) only if it differs from the one in force. */
export function changeLocale(locale: Locale, reload = true): void {
  const before = currentLocale();
  writeStored(locale);
  if (reload && locale !== before) window.location.reload();
}
