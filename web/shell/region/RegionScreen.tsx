// What the main window shows where the service is not live yet: the news, and a form that notes
// an e-mail address for a notice at launch. There is no way from here to sign in.
import { Show } from "solid-js";
import { css, cx } from "../../../styled-system/css";
import wordmarkUrl from "../../assets/wordmark.svg";
import { m } from "../../i18n";
import { FieldBar, fieldButton } from "../../ui/FieldBar";
import { PulseBadge } from "../../ui/PulseBadge";
import { enter, enterAfter, shakeOnce } from "../../ui/motion";
import { createRegionStore, type RegionStore } from "./regionStore";
import { useAuth } from "../auth";

const screen = css({
  position: "relative",
  zIndex: "1",
  height: "100vh",
  overflow: "hidden",
  display: "flex",
  flexDirection: "column",
  alignItems: "center",
  justifyContent: "center",
  padding: "32px",
  textAlign: "center",
});

const column = css({
  display: "flex",
  flexDirection: "column",
  alignItems: "center",
  gap: "16px",
  maxWidth: "min(560px, 90vw)",
});

const wordmark = css({ width: "min(168px, 22vh)", height: "auto", marginBottom: "10px", opacity: "0.92" });

const badge = css({ fontSize: "0.6rem" });

const title = css({
  fontFamily: "display",
  fontSize: "clamp(1.9rem, 4.2vw, 2.7rem)",
  lineHeight: "1.08",
  color: "color-mix(in oklab, {colors.accent} 82%, white)",
  textShadow: "0 0 24px {colors.accent/45}",
});

const body = css({
  fontFamily: "body",
  fontSize: "0.95rem",
  lineHeight: "1.65",
  color: "onSurfaceMuted",
  maxWidth: "34rem",
});

const formColumn = css({ display: "flex", flexDirection: "column", alignItems: "center", gap: "12px" });

const saved = css({ color: "color-mix(in oklab, {colors.accent} 70%, white)", fontSize: "0.95rem" });

const failed = css({ color: "danger", fontSize: "0.9rem" });

export function RegionView(props: { store: RegionStore }) {
  const store = props.store;
  const saving = () => store.state() === "saving";
  return (
    <main class={screen}>
      <div class={column}>
        <img class={cx(wordmark, enter)} style={enterAfter(0, 0.6)} src={wordmarkUrl} alt="" aria-hidden="true" />
        <PulseBadge class={cx(badge, enter)} style={enterAfter(60, 0.6)}>
          {m.region.liveSoon()}
        </PulseBadge>
        <h1 class={cx(title, enter)} style={enterAfter(130, 0.6)}>
          {m.region.title()}
        </h1>
        <p class={cx(body, enter)} style={enterAfter(210, 0.6)}>
          {m.region.body()}
        </p>
        <div class={cx(formColumn, enter)} style={enterAfter(290, 0.6)}>
          <Show
            when={store.state() !== "done"}
            fallback={
              <p class={saved} role="status">
                {m.region.saved()}
              </p>
            }
          >
            <FieldBar onSubmit={() => void store.submit()}>
              <input
                type="email"
                name="email"
                required
                autocomplete="email"
                placeholder={m.region.emailPlaceholder()}
                aria-label={m.region.emailPlaceholder()}
                value={store.email()}
                disabled={saving()}
                onInput={(e) => store.setEmail(e.currentTarget.value)}
              />
              <button type="submit" class={fieldButton} disabled={saving()}>
                {saving() ? m.region.saving() : m.region.notifyMe()}
              </button>
            </FieldBar>
            <Show when={store.state() === "error"}>
              <p class={cx(failed, shakeOnce)} role="alert">
                {m.region.failed()}
              </p>
            </Show>
          </Show>
        </div>
      </div>
    </main>
  );
}

/** The screen of the phase "unavailable", over the window's auth store. */
export default function RegionScreen() {
  return <RegionView store={createRegionStore(useAuth())} />;
}
