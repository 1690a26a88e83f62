import { m } from "../../i18n";

/** To the nearest whole number, halves upward. */
const round = (value: number) => Math.floor(value + 0.5);

/**
 * A short age ("now", "5m", "2h", "3d", "1w") of a time text; empty for none or an unreadable
 * one. Each unit starts from the previous one's whole number, as the list shows it.
 */
export function formatRelativeTime(time: string | null | undefined, now: number = Date.now()): string {
  if (!time) return "";
  const at = Date.parse(time);
  if (Number.isNaN(at)) return "";
  const minutes = round((now - at) / 60_000);
  if (minutes < 1) return m.relativeTime.now();
  if (minutes < 60) return m.relativeTime.minutes({ minutes });
  const hours = round(minutes / 60);
  if (hours < 24) return m.relativeTime.hours({ hours });
  const days = round(hours / 24);
  if (days < 7) return m.relativeTime.days({ days });
  return m.relativeTime.weeks({ weeks: round(days / 7) });
}

/** The first character of a name, upper-cased; "?" for an empty one. */
// Direction controls: an initial made of one would be invisible, and could reorder what follows it.
const BIDI_CONTROLS = /[\u200E\u200F\u202A-\u202E\u2066-\u2069]/g;

export function initialOf(name: string | null | undefined): string {
  const first = [...(name ?? "").replace(BIDI_CONTROLS, "").trim()][0];
  return first ? first.toUpperCase() : "?";
}
