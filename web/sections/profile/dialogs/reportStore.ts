// Reporting another user for one of the offered reasons; once sent, the dialog closes itself.
import { createSignal, onCleanup } from "solid-js";
import * as sdk from "../../../sdk";
import type { GraphQLClient } from "../../../sdk";
import { m } from "../../../i18n";

/** The reasons offered, in display order, with the number the service is sent. */
export const REPORT_REASONS = [
  { value: 0, label: () => m.profile.reasonSpam() },
  { value: 1, label: () => m.profile.reasonHarassment() },
  { value: 2, label: () => m.profile.reasonInappropriate() },
  { value: 6, label: () => m.profile.reasonOther() },
] as const;

export const REPORT_CLOSE_DELAY_MS = 1400;

export type ReportUser = (userId: string, reason: number) => Promise<void>;

export const reportApi =
  (client: GraphQLClient): ReportUser =>
  (userId, reason) =>
    sdk.reportUser(client, userId, reason);

/** Must run inside a reactive owner: the pending close goes with it. */
export function createReportStore(options: { report: ReportUser; userId: string; onClose: () => void }) {
  const [sending, setSending] = createSignal(false);
  const [sent, setSent] = createSignal(false);
  const [failed, setFailed] = createSignal(false);
  let closeTimer: ReturnType<typeof setTimeout> | undefined;
  onCleanup(() => clearTimeout(closeTimer));

  async function submit(reason: number) {
    if (sending() || sent()) return;
    setSending(true);
    setFailed(false);
    try {
      await options.report(options.userId, reason);
      setSent(true);
      closeTimer = setTimeout(options.onClose, REPORT_CLOSE_DELAY_MS);
    } catch (error) {
      console.error("submitting the report failed", error);
      setFailed(true);
    } finally {
      setSending(false);
    }
  }

  return { sending, sent, failed, submit };
}
