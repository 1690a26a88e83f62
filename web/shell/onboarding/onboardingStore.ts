// The onboarding wizard's state and steps: the username with its availability check, the profile
// texts, the birth date against the age policy, the waitlist code, and the one save at the end.
import { createStore } from "solid-js/store";
import { completeOnboarding, usernameAvailable, VoramApiError, type documents } from "../../sdk";
import type { AuthStore } from "../auth";
import { m } from "../../i18n";
import { ageOn, parseIsoDate, type AgeLimits } from "./birthDate";
import { failureText } from "../../ui/failureText";

export type OnboardingStep = "username" | "profile" | "birthdate" | "invite" | "saving";

/** The ring segment of each step; saving stays on the code step's segment. */
export const stepIndex: Record<OnboardingStep, number> = {
  username: 0,
  profile: 1,
  birthdate: 2,
  invite: 3,
  saving: 3,
};

/** What the wizard needs of the signed-in window. */
export interface OnboardingService {
  usernameAvailable(username: string): Promise<boolean>;
  redeemClaimCode(code: string): Promise<unknown>;
  completeOnboarding(userId: string, input: documents.CompleteOnboardingInput): Promise<unknown>;
  identityId(): string | null;
  agePolicy(): AgeLimits;
  completeOnboardingPhase(): void;
}

/** The wizard's calls, through the window's service client and auth store. */
export function onboardingServiceOf(auth: AuthStore): OnboardingService {
  return {
    usernameAvailable: (username) => usernameAvailable(auth.sdk.graphql, username),
    redeemClaimCode: (code) => auth.sdk.redeemClaimCode(code),
    completeOnboarding: (userId, input) => completeOnboarding(auth.sdk.graphql, userId, input),
    identityId: auth.identityId,
    agePolicy: auth.agePolicy,
    completeOnboardingPhase: auth.completeOnboardingPhase,
  };
}

export interface OnboardingState {
  step: OnboardingStep;
  username: string;
  displayName: string;
  bio: string;
  /** ISO 8601 calendar date, or empty. */
  birthDate: string;
  code: string;
  redeemed: boolean;
  error: string | null;
}

export const MIN_USERNAME_LENGTH = 3;

export function createOnboardingStore(service: OnboardingService, today: () => Date = () => new Date()) {
  const [state, setState] = createStore<OnboardingState>({
    step: "username",
    username: "",
    displayName: "",
    bio: "",
    birthDate: "",
    code: "",
    redeemed: false,
    error: null,
  });

  const failed = () => m.signIn.failed();

  // The newest availability check. Answers come back in any order: only the newest check's answer
  // counts, and only while its name is still the one in the field.
  let latestCheck: { name: string; available: Promise<boolean | null> } | null = null;

  function checkUsername(name: string): void {
    const available = service.usernameAvailable(name).then(
      (answer) => answer,
      (error: unknown) => {
        console.error("username availability check failed", error);
        return null;
      },
    );
    const check = { name, available };
    latestCheck = check;
    void available.then((answer) => {
      if (latestCheck !== check || state.username.trim() !== name || answer === true) return;
      setState({ step: "username", error: answer === false ? m.onboarding.usernameTaken() : failed() });
    });
  }

  function submitUsername(): void {
    setState("error", null);
    const name = state.username.trim();
    if (name.length < MIN_USERNAME_LENGTH) {
      setState("error", m.onboarding.usernameTooShort());
      return;
    }
    setState("step", "profile");
    checkUsername(name);
  }

  function submitProfile(): void {
    setState({ error: null, step: "birthdate" });
  }

  function setBirthDate(value: string): void {
    if (value === state.birthDate) return;
    // An error line speaks of the date it was about, not of a new one.
    setState({ birthDate: value, error: state.step === "birthdate" ? null : state.error });
  }

  function submitBirthDate(): void {
    setState("error", null);
    const birth = parseIsoDate(state.birthDate);
    if (!birth) {
      setState("error", m.onboarding.birthDateRequired());
      return;
    }
    const age = ageOn(birth, today());
    if (age < service.agePolicy().min_account_age) {
      setState("error", m.birthDate.ageTooYoung({ age }));
      return;
    }
    setState("step", "invite");
  }

  const previous: Partial<Record<OnboardingStep, OnboardingStep>> = {
    profile: "username",
    birthdate: "profile",
    invite: "birthdate",
  };

  function back(): void {
    const step = previous[state.step];
    if (step) setState({ step, error: null });
  }

  /** True when the name was confirmed free; otherwise the check has already sent the user back. */
  async function usernameStillFree(name: string): Promise<boolean> {
    if (latestCheck?.name !== name) return true;
    return (await latestCheck.available) === true;
  }

  /** Ends a failed save on the code step, unless the name check has already sent the user back. */
  function saveFailed(error: unknown, message: string): void {
    console.error("onboarding completion failed", error);
    if (state.step === "saving") setState({ error: state.error ?? message, step: "invite" });
  }

  async function save(): Promise<void> {
    if (state.step !== "invite") return;
    setState({ error: null, step: "saving" });
    const userId = service.identityId();
    if (!userId) {
      setState({ error: failed(), step: "invite" });
      return;
    }
    const code = state.code.trim();
    if (code !== "" && !state.redeemed) {
      try {
        await service.redeemClaimCode(code);
      } catch (error) {
        if (!(error instanceof VoramApiError && error.code === "claim_code_already_redeemed")) {
          console.error("claim-code redeem failed", error);
          saveFailed(error, failureText(error, failed()));
          return;
        }
      }
      // Sets only the flag: an error shown now is the name check's, on the step it sent the user back to.
      setState("redeemed", true);
    }
    const username = state.username.trim();
    // A save never goes ahead on a name the service has not yet confirmed as free.
    if (!(await usernameStillFree(username))) return;
    const input: documents.CompleteOnboardingInput = { username, birthDate: state.birthDate };
    const displayName = state.displayName.trim();
    const bio = state.bio.trim();
    if (displayName !== "") input.displayName = displayName;
    if (bio !== "") input.bio = bio;
    try {
      await service.completeOnboarding(userId, input);
    } catch (error) {
      saveFailed(error, failureText(error, failed()));
      return;
    }
    service.completeOnboardingPhase();
  }

  return {
    state,
    setUsername: (value: string) => setState("username", value),
    setDisplayName: (value: string) => setState("displayName", value),
    setBio: (value: string) => setState("bio", value),
    setBirthDate,
    setCode: (value: string) => setState("code", value.toUpperCase()),
    submitUsername,
    submitProfile,
    submitBirthDate,
    back,
    save,
  };
}

export type OnboardingStore = ReturnType<typeof createOnboardingStore>;
