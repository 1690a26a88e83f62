import { createSignal, onMount, Show } from "solid-js";
import { css } from "../../../styled-system/css";
import { m } from "../../i18n";
import { commands } from "../../platform";
import { useAuth } from "../auth";
import { createApplyAction, fetchDesktopUpdate, getAppVersion, isVersionBelow } from "./updateCheck";
import { primaryButton } from "./updateStyles";

const styles = {
  backdrop: css({
    position: "fixed",
    inset: "0",
    zIndex: 90,
    display: "flex",
    alignItems: "center",
    justifyContent: "center",
    padding: "24px",
    background: "rgba(0,0,0,0.78)",
    backdropFilter: "blur(6px)",
  }),
  card: css({
    display: "flex",
    flexDirection: "column",
    alignItems: "center",
    textAlign: "center",
    maxWidth: "420px",
    gap: "10px",
    padding: "30px 34px",
    borderRadius: "16px",
    background: "surfaceElevated",
  }),
  title: css({ fontSize: "1.15rem", fontWeight: 800, color: "onSurface" }),
  body: css({ fontSize: "0.88rem", lineHeight: 1.5, color: "onSurfaceMuted" }),
  button: css(primaryButton, { marginTop: "8px", padding: "10px 22px", fontSize: "0.9rem" }),
};

/** Blocks the app when the service no longer supports the running version. */
export function ForcedUpdateDialog() {
  const auth = useAuth();
  const [forced, setForced] = createSignal(false);
  const { applying, apply } = createApplyAction((error) => console.warn("forced update not staged yet", error));

  onMount(async () => {
    try {
      const version = await getAppVersion();
      const info = await fetchDesktopUpdate(auth.sdk.graphql, version);
      await commands.setUpdateChannel(info.channel);
      if (typeof info.minSupportedVersion !== "string") throw new Error("minimum supported version is not a text");
      setForced(isVersionBelow(version, info.minSupportedVersion));
    } catch (error) {
      console.warn("update authority unreachable, staying on stable", error);
    }
  });

  return (
    <Show when={forced()}>
      <div class={styles.backdrop} role="alertdialog" aria-label={m.update.requiredTitle()}>
        <div class={styles.card}>
          <h2 class={styles.title}>{m.update.requiredTitle()}</h2>
          <p class={styles.body}>{m.update.requiredBody()}</p>
          <button class={styles.button} disabled={applying()} onClick={apply}>
            {applying() ? m.update.restarting() : m.update.updateAndRestart()}
          </button>
        </div>
      </div>
    </Show>
  );
}
