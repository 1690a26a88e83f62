import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { VoramApiError, VoramGraphQLError } from "../../sdk";
import { createOnboardingStore, type OnboardingService } from "./onboardingStore";

const today = () => new Date(2026, 5, 15, 12);

function deferred<T>() {
  let resolve!: (value: T) => void;
  let reject!: (error: unknown) => void;
  const promise = new Promise<T>((res, rej) => ((resolve = res), (reject = rej)));
  return { promise, resolve, reject };
}

/** Lets every settled promise's reactions run. */
const settle = () => new Promise((resolve) => setTimeout(resolve, 0));

function fakeService(overrides: Partial<OnboardingService> = {}) {
  const service = {
    usernameAvailable: vi.fn(async (_name: string) => true),
    redeemClaimCode: vi.fn(async (_code: string) => ({})),
    completeOnboarding: vi.fn(async () => ({})),
    identityId: () => "user-7" as string | null,
    agePolicy: () => ({ min_account_age: 13, teen_band_ceiling: 18 }),
    completeOnboardingPhase: vi.fn(),
    ...overrides,
  };
  return service;
}

/** A store walked to the code step with a confirmed name and an adult birth date. */
async function atInvite(service: OnboardingService) {
  const store = createOnboardingStore(service, today);
  store.setUsername("nova");
  store.submitUsername();
  store.submitProfile();
  store.setBirthDate("1996-06-15");
  store.submitBirthDate();
  await settle();
  expect(store.state.step).toBe("invite");
  return store;
}

/** A store walked through every step as "ada", whatever the name check answers. */
function walkedToInvite(service: OnboardingService) {
  const store = createOnboardingStore(service, today);
  store.setUsername("ada");
  store.submitUsername();
  store.submitProfile();
  store.setBirthDate("1996-06-15");
  store.submitBirthDate();
  return store;
}

let consoleError: ReturnType<typeof vi.spyOn>;
beforeEach(() => {
  consoleError = vi.spyOn(console, "error").mockImplementation(() => {});
});
afterEach(() => consoleError.mockRestore());

describe("username", () => {
  it.each([
    ["ab", "username", "At least 3 characters.", 0],
    ["  ab  ", "username", "At least 3 characters.", 0],
    ["  abc  ", "profile", null, 1],
  ])("%j goes to %s", async (typed, step, error, checks) => {
    const service = fakeService();
    const store = createOnboardingStore(service, today);
    store.setUsername(typed);
    store.submitUsername();
    await settle();
    expect(store.state).toMatchObject({ step, error });
    expect(service.usernameAvailable).toHaveBeenCalledTimes(checks);
    if (checks) expect(service.usernameAvailable).toHaveBeenCalledWith("abc");
  });

  it.each([
    ["taken", () => Promise.resolve(false), "Taken. Try another one.", false],
    ["a failed check", () => Promise.reject(new Error("offline")), "That didn't work. Try again.", true],
  ])("%s shows the profile step, then returns to the username step", async (_case, answer, error, logged) => {
    const pending = deferred<boolean>();
    const service = fakeService({ usernameAvailable: () => pending.promise });
    const store = createOnboardingStore(service, today);
    store.setUsername("ada");
    store.submitUsername();
    expect(store.state.step).toBe("profile");
    answer().then(pending.resolve, pending.reject);
    await settle();
    expect(store.state).toMatchObject({ step: "username", error });
    expect(consoleError.mock.calls.some(([text]) => text === "username availability check failed")).toBe(logged);
  });

  it("uses only the newest check's answer, whatever order the answers come in", async () => {
    const answers = new Map<string, ReturnType<typeof deferred<boolean>>>();
    const service = fakeService({
      usernameAvailable: (name) => {
        answers.set(name, deferred<boolean>());
        return answers.get(name)!.promise;
      },
    });
    const store = createOnboardingStore(service, today);
    store.setUsername("ada");
    store.submitUsername();
    store.back();
    store.setUsername("nova");
    store.submitUsername();

    // The older name's "taken" arrives after the newer name was confirmed: it is not shown.
    answers.get("nova")!.resolve(true);
    answers.get("ada")!.resolve(false);
    await settle();
    expect(store.state).toMatchObject({ step: "profile", error: null });

    // And an older "free" cannot stand in for a newer name that is taken.
    store.back();
    store.setUsername("nyx");
    store.submitUsername();
    store.back();
    store.setUsername("orbit");
    store.submitUsername();
    answers.get("nyx")!.resolve(true);
    await settle();
    expect(store.state.step).toBe("profile");
    answers.get("orbit")!.resolve(false);
    await settle();
    expect(store.state).toMatchObject({ step: "username", error: "Taken. Try another one.", username: "orbit" });
  });

  it("drops an answer for a name that is no longer in the field", async () => {
    const pending = deferred<boolean>();
    const service = fakeService({ usernameAvailable: () => pending.promise });
    const store = createOnboardingStore(service, today);
    store.setUsername("ada");
    store.submitUsername();
    store.back();
    store.setUsername("ada_2");
    pending.resolve(false);
    await settle();
    expect(store.state).toMatchObject({ step: "username", error: null });
  });

  it("holds the save until the name's check answers, and never saves a taken name", async () => {
    const pending = deferred<boolean>();
    const service = fakeService({ usernameAvailable: () => pending.promise });
    const store = walkedToInvite(service);
    const saving = store.save();
    await settle();
    expect(store.state.step).toBe("saving");
    pending.resolve(false);
    await saving;
    expect(store.state).toMatchObject({ step: "username", error: "Taken. Try another one." });
    expect(service.completeOnboarding).not.toHaveBeenCalled();
    expect(service.completeOnboardingPhase).not.toHaveBeenCalled();
  });

  it.each([
    ["succeeds", () => Promise.resolve({}), true],
    ["fails", () => Promise.reject(new VoramApiError(404, "claim_code_not_found", "No such code")), false],
  ])("keeps the name check's line when a code redeem that %s answers after it", async (_case, answer, redeemed) => {
    const check = deferred<boolean>();
    const redeem = deferred<unknown>();
    const service = fakeService({ usernameAvailable: () => check.promise, redeemClaimCode: () => redeem.promise });
    const store = walkedToInvite(service);
    store.setCode("VORAM-BETA-0001");
    const saving = store.save();
    check.resolve(false);
    await settle();
    expect(store.state).toMatchObject({ step: "username", error: "Taken. Try another one." });
    answer().then(redeem.resolve, redeem.reject);
    await saving;
    expect(store.state).toMatchObject({ step: "username", error: "Taken. Try another one.", redeemed });
    expect(service.completeOnboarding).not.toHaveBeenCalled();
  });
});

describe("steps", () => {
  it("walks back one step at a time and keeps what was entered", () => {
    const store = createOnboardingStore(fakeService(), today);
    store.setUsername("nova");
    store.submitUsername();
    store.setDisplayName("Nova");
    store.submitProfile();
    expect(store.state.step).toBe("birthdate");
    store.submitBirthDate();
    expect(store.state.error).toBe("We need your birth date.");
    store.back();
    // A step's error line does not follow the user to another step.
    expect(store.state).toMatchObject({ step: "profile", error: null });
    store.back();
    expect(store.state).toMatchObject({ step: "username", username: "nova", displayName: "Nova" });
    store.back();
    expect(store.state.step).toBe("username");
  });

  it.each([
    ["", "We need your birth date.", "birthdate"],
    ["2001-02-30", "We need your birth date.", "birthdate"],
    ["2016-06-15", "Age 10 · too young for Voram", "birthdate"],
    ["2013-06-16", "Age 12 · too young for Voram", "birthdate"],
    ["2013-06-15", null, "invite"],
  ])("birth date %j: %s", (birthDate, error, step) => {
    const store = createOnboardingStore(fakeService(), today);
    store.setUsername("nova");
    store.submitUsername();
    store.submitProfile();
    store.setBirthDate(birthDate);
    store.submitBirthDate();
    expect(store.state).toMatchObject({ error, step });
  });

  it("clears the birth date's error line once the date changes, and only then", () => {
    const store = createOnboardingStore(fakeService(), today);
    store.setUsername("nova");
    store.submitUsername();
    store.submitProfile();
    store.setBirthDate("2016-06-15");
    store.submitBirthDate();
    expect(store.state.error).toBe("Age 10 · too young for Voram");
    store.setBirthDate("2016-06-15");
    expect(store.state.error).toBe("Age 10 · too young for Voram");
    store.setBirthDate("1996-06-15");
    expect(store.state).toMatchObject({ step: "birthdate", error: null });
  });

  it("takes the minimum age from the service's policy", () => {
    const service = fakeService({ agePolicy: () => ({ min_account_age: 16, teen_band_ceiling: 18 }) });
    const store = createOnboardingStore(service, today);
    store.setBirthDate("2011-06-15");
    store.submitBirthDate();
    expect(store.state.error).toBe("Age 15 · too young for Voram");
  });

  it("writes the code in upper case", () => {
    const store = createOnboardingStore(fakeService(), today);
    store.setCode("voram-beta-0001");
    expect(store.state.code).toBe("VORAM-BETA-0001");
  });
});

describe("save", () => {
  it("sends the trimmed values, leaves out empty ones and moves the window on", async () => {
    const service = fakeService();
    const store = await atInvite(service);
    store.setUsername("nova");
    store.setDisplayName("   ");
    store.setBio("");
    await store.save();
    expect(service.redeemClaimCode).not.toHaveBeenCalled();
    expect(service.completeOnboarding).toHaveBeenCalledWith("user-7", { username: "nova", birthDate: "1996-06-15" });
    expect(service.completeOnboardingPhase).toHaveBeenCalledTimes(1);

    const second = fakeService();
    const full = createOnboardingStore(second, today);
    full.setUsername("  nova ");
    full.submitUsername();
    full.setDisplayName(" Nova  ");
    full.setBio(" Support main. ");
    full.submitProfile();
    full.setBirthDate("1996-06-15");
    full.submitBirthDate();
    await full.save();
    expect(second.completeOnboarding).toHaveBeenCalledWith("user-7", {
      username: "nova",
      birthDate: "1996-06-15",
      displayName: "Nova",
      bio: "Support main.",
    });
  });

  it("without an identity stays on the code step", async () => {
    const service = fakeService({ identityId: () => null });
    const store = await atInvite(service);
    await store.save();
    expect(store.state).toMatchObject({ step: "invite", error: "That didn't work. Try again." });
    expect(service.completeOnboarding).not.toHaveBeenCalled();
  });

  it.each([
    ["redeems the code", () => Promise.resolve({}), { redeemed: true, error: null }, true],
    [
      "counts an already redeemed code as redeemed",
      () => Promise.reject(new VoramApiError(409, "claim_code_already_redeemed", "You already redeemed this code")),
      { redeemed: true, error: null },
      true,
    ],
    [
      "stops on a refused code with the service's message",
      () => Promise.reject(new VoramApiError(404, "claim_code_not_found", "No such code")),
      { redeemed: false, error: "No such code", step: "invite" },
      false,
    ],
    [
      "stops on a network failure with the line for an unreachable service, never the transport's text",
      () => Promise.reject(new TypeError("Load failed")),
      { redeemed: false, error: "Can't reach Voram. Check your connection and try again.", step: "invite" },
      false,
    ],
  ])("%s", async (_case, answer, expected, completed) => {
    const service = fakeService({ redeemClaimCode: vi.fn(answer) });
    const store = await atInvite(service);
    store.setCode(" voram-beta-0001 ");
    await store.save();
    expect(service.redeemClaimCode).toHaveBeenCalledWith("VORAM-BETA-0001");
    expect(store.state).toMatchObject(expected);
    expect(service.completeOnboarding).toHaveBeenCalledTimes(completed ? 1 : 0);
    expect(consoleError.mock.calls.some(([text]) => text === "claim-code redeem failed")).toBe(!completed);
    // A refused code ends the save as any failed save does.
    expect(consoleError.mock.calls.some(([text]) => text === "onboarding completion failed")).toBe(!completed);
  });

  it("keeps a redeemed code after a failed save and does not redeem it again", async () => {
    const completeOnboarding = vi
      .fn()
      .mockRejectedValueOnce(new VoramGraphQLError([{ message: "username is taken" }]))
      .mockRejectedValueOnce(new TypeError(""))
      .mockResolvedValueOnce({});
    const service = fakeService({ completeOnboarding });
    const store = await atInvite(service);
    store.setCode("VORAM-BETA-0001");
    await store.save();
    expect(store.state).toMatchObject({ step: "invite", redeemed: true, error: "username is taken" });
    expect(consoleError.mock.calls.some(([text]) => text === "onboarding completion failed")).toBe(true);
    await store.save();
    expect(store.state).toMatchObject({
      step: "invite",
      error: "Can't reach Voram. Check your connection and try again.",
    });
    await store.save();
    expect(service.redeemClaimCode).toHaveBeenCalledTimes(1);
    expect(service.completeOnboardingPhase).toHaveBeenCalledTimes(1);
  });
});
