import { createSignal, onCleanup, onMount, Show } from "solid-js";
import { css } from "../../../styled-system/css";
import { m } from "../../i18n";
import { commands, type UnlistenFn } from "../../platform";
import { primaryButton } from "./updateStyles";
import { createApplyAction } from "./updateCheck";

const styles = {
  card: css({
    position: "fixed",
    bottom: "18px",
    right: "18px",
    zIndex: 80,
    display: "flex",
    alignItems: "center",
    gap: "12px",
    padding: "12px 14px",
    borderRadius: "12px",
    background: "surfaceElevated",
    boxShadow: "0 8px 28px oklch(0 0 0 / 0.45)",
  }),
  text: css({ display: "flex", flexDirection: "column", gap: "1px" }),
  title: css({ fontSize: "0.85rem", fontWeight: 800, color: "onSurface" }),
  subtitle: css({ fontSize: "0.75rem", color: "onSurfaceMuted" }),
  restart: css(primaryButton, { padding: "7px 14px", borderRadius: "9px", fontSize: "0.8rem" }),
  later: css({
    padding: "7px 12px",
    borderRadius: "9px",
    fontSize: "0.8rem",
    fontWeight: 600,
    color: "onSurfaceMuted",
    background: "none",
    border: "none",
    _hover: { color: "onSurface" },
  }),
};

/** Offers a restart once the program has downloaded and staged a release. */
export function UpdateBanner() {
  const [version, setVersion] = createSignal<string | null>(null);
  const { applying, apply } = createApplyAction((error) => console.error("applying the update failed", error));

  let unlisten: UnlistenFn | undefined;
  let mounted = true;
  onMount(async () => {
    try {
      const off = await commands.listenTo("update://ready", (staged) => setVersion(String(staged)));
      if (mounted) unlisten = off;
      else off();
    } catch (error) {
      console.warn("update listener failed", error);
    }
  });
  onCleanup(() => {
    mounted = false;
    unlisten?.();
  });

  return (
    <Show when={version()}>
      {(staged) => (
        <div class={styles.card} role="status">
          <div class={styles.text}>
            <span class={styles.title}>{m.update.readyTitle()}</span>
            <span class={styles.subtitle}>{m.update.readyBody({ version: staged() })}</span>
          </div>
          <button class={styles.restart} disabled={applying()} onClick={apply}>
            {applying() ? m.update.restarting() : m.update.restartNow()}
          </button>
          <button class={styles.later} onClick={() => setVersion(null)}>
            {m.update.later()}
          </button>
        </div>
      )}
    </Show>
  );
}
