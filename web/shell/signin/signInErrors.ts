// The service's refusals of a sign-in, turned into what the screen shows.
import { m } from "../../i18n";
import { VoramApiError } from "../../sdk";
import { failureText, isTransportFailure } from "../../ui/failureText";

export type SignInStatus =
  | { kind: "none" }
  | { kind: "busy"; provider: string }
  | { kind: "passkey_busy" }
  | { kind: "passkey_code" }
  | { kind: "steam_email" }
  | { kind: "invite_required" }
  | { kind: "waitlisted" }
  | { kind: "error"; message: string };

const INVITE_CODES = new Set([
  "signup_invite_only",
  "claim_code_invalid_format",
  "claim_code_not_found",
  "claim_code_already_used",
  "invite_code_invalid_format",
  "invite_code_not_found",
  "invite_code_already_used",
]);

export function mapSignInError(error: unknown): SignInStatus {
  if (!(error instanceof VoramApiError))
    return { kind: "error", message: isTransportFailure(error) ? m.errors.unreachable() : m.signIn.failed() };
  if (INVITE_CODES.has(error.code)) return { kind: "invite_required" };
  if (error.code === "signup_waitlisted") return { kind: "waitlisted" };
  if (error.code === "country_unavailable") return { kind: "error", message: m.signIn.notInRegion() };
  return { kind: "error", message: failureText(error, m.signIn.failed()) };
}
