// Who may open a new account. While newcomers come by invitation only (the availability's
// registration_mode "invite_only"), a sign-up needs a claim code that exists and is unused; the
// new account redeems it. Existing accounts sign in whatever the mode.
import { HttpError } from "./http.mjs";

/** Checks the sign-up; answers the claim to redeem for the new account, if any. */
export function admitNewcomer(world, claimCode) {
  if (world.store.availability.registration_mode !== "invite_only") return undefined;
  if (!claimCode) throw new HttpError(403, "signup_invite_only", "Voram is invite-only right now. Bring a code.");
  const claim = world.store.claimCodes.get(claimCode);
  if (!claim) throw new HttpError(404, "claim_code_not_found", "No such code");
  if (claim.redeemedBy) throw new HttpError(409, "claim_code_already_used", "This code has already been used");
  return claim;
}
