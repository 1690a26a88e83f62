// Reports another user for one of the offered reasons. Only "Cancel" leaves it; once the report
// is sent it says so and closes itself.
import { For, Show } from "solid-js";
import { css, cx } from "../../../../styled-system/css";
import { serviceText } from "../../../ui/serviceText";
import { m } from "../../../i18n";
import { Modal, modalButton } from "../../../ui/Modal";
import { createReportStore, REPORT_REASONS, type ReportUser } from "./reportStore";

const styles = {
  content: css({ padding: "20px", display: "flex", flexDirection: "column", gap: "14px" }),
  title: css({ margin: 0, fontSize: "1rem", fontWeight: 700 }),
  reasons: css({ display: "flex", flexDirection: "column", gap: "8px" }),
  reason: css({
    width: "100%",
    textAlign: "left",
    padding: "10px 14px",
    borderRadius: "10px",
    border: "1px solid token(colors.border)",
    background: "surfaceSunken",
    color: "onSurface",
    fontWeight: 600,
    cursor: "pointer",
    _hover: { borderColor: "accent" },
    _disabled: { opacity: 0.45, cursor: "default" },
  }),
  failed: css({ margin: 0, fontSize: "0.82rem", color: "danger" }),
  footer: css({ display: "flex", justifyContent: "flex-end" }),
  sent: css({ margin: 0, color: "accent", fontWeight: 600 }),
};

export interface ReportDialogProps {
  userId: string;
  username: string;
  report: ReportUser;
  onClose: () => void;
}

export default function ReportDialog(props: ReportDialogProps) {
  const store = createReportStore({ report: props.report, userId: props.userId, onClose: () => props.onClose() });
  const title = () => m.profile.reportTitle({ username: props.username });
  return (
    <Modal
      label={title()}
      onClose={props.onClose}
      dismissible={false}
      backdrop="scrim"
      maxWidth={380}
      maxHeightPercent={90}
    >
      <div class={styles.content}>
        <h2 class={cx(styles.title, serviceText.wrap)}>{title()}</h2>
        <Show
          when={!store.sent()}
          fallback={
            <p class={styles.sent} role="status">
              {m.profile.reportSent()}
            </p>
          }
        >
          <div class={styles.reasons}>
            <For each={REPORT_REASONS}>
              {(reason) => (
                <button
                  type="button"
                  class={styles.reason}
                  disabled={store.sending()}
                  onClick={() => void store.submit(reason.value)}
                >
                  {reason.label()}
                </button>
              )}
            </For>
          </div>
          <Show when={store.failed()}>
            <p class={styles.failed} role="alert">
              {m.profile.loadFailed()}
            </p>
          </Show>
          <div class={styles.footer}>
            <button type="button" class={modalButton()} onClick={() => props.onClose()}>
              {m.profile.cancel()}
            </button>
          </div>
        </Show>
      </div>
    </Modal>
  );
}
