import { css } from "../../styled-system/css";
import wordmarkUrl from "../assets/wordmark.svg";
import { m } from "../i18n";
import { useAuth } from "./auth";

const styles = {
  // Above the sign-in backdrop, which stays fixed under every login-canvas screen.
  screen: css({
    position: "relative",
    zIndex: 1,
    height: "100vh",
    overflow: "hidden",
    display: "flex",
    alignItems: "center",
    justifyContent: "center",
  }),
  column: css({ display: "flex", flexDirection: "column", alignItems: "center", gap: "16px" }),
  wordmark: css({
    width: "190px",
    height: "auto",
    animation: "glowBreathe 1.6s ease-in-out infinite alternate",
    _motionReduce: { animation: "none" },
  }),
  text: css({ color: "ui.mutedFg", fontSize: "0.85rem" }),
};

/**
 * Shown while the main window decides where the user stands, and while a stored session waits
 * for the service to be reachable again.
 */
export function LoadingScreen() {
  const auth = useAuth();
  return (
    <main class={styles.screen}>
      <div class={styles.column}>
        <img class={styles.wordmark} src={wordmarkUrl} alt={m.app.title()} />
        <p class={styles.text} role="status">
          {auth.unreachable() ? m.app.unreachable() : m.app.loading()}
        </p>
      </div>
    </main>
  );
}
