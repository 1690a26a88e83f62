import { For } from "solid-js";
import { css } from "../../../styled-system/css";
import { availableLocales, changeLocale, currentLocale, type Locale } from "../../i18n";
import { SettingsPage, SettingsRow, SettingsSection } from "./layout";

const localeNames: Record<Locale, string> = { en: "English", de: "Deutsch" };

const pills = css({ display: "flex", gap: "4px" });
const pill = css({
  padding: "6px 14px",
  borderRadius: "9999px",
  border: "1px solid transparent",
  background: "transparent",
  boxShadow: "none",
  fontSize: "0.78rem",
  color: "onSurfaceMuted",
  cursor: "pointer",
  transition: "color 0.2s, background 0.2s",
  _hover: { color: "fg", background: "overlay.6" },
  _active: { background: "overlay.8" },
  "&[aria-pressed=true]": { color: "fg", background: "overlay.8" },
});

export default function LanguagePage() {
  const current = currentLocale();
  return (
    <SettingsPage title="Language">
      <SettingsSection>
        <SettingsRow label="Display language" description="The language Voram speaks to you in.">
          <div class={pills}>
            <For each={availableLocales}>
              {(locale) => (
                <button
                  type="button"
                  lang={locale}
                  class={pill}
                  aria-pressed={locale === current}
                  onClick={() => changeLocale(locale)}
                >
                  {localeNames[locale]}
                </button>
              )}
            </For>
          </div>
        </SettingsRow>
      </SettingsSection>
    </SettingsPage>
  );
}
