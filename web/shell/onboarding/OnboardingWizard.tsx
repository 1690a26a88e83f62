// What a signed-in account that has not finished onboarding sees: four steps on the login canvas,
// with the charge ring showing how far along the user is.
import { createEffect, Match, on, Show, splitProps, Switch, type JSX, type ParentProps } from "solid-js";
import { css, cx } from "../../../styled-system/css";
import { m } from "../../i18n";
import { LengthNote, overLimit } from "../../ui/lengthLimit";
import { shakeOnce } from "../../ui/motion";
import { useAuth } from "../auth";
import { BirthDateInput } from "./BirthDateInput";
import { createOnboardingStore, onboardingServiceOf, stepIndex, type OnboardingStep } from "./onboardingStore";
import { ProgressRing } from "./ProgressRing";

const STEP_COUNT = 4;
const USERNAME_MAX = 20;
const DISPLAY_NAME_MAX = 50;
const BIO_MAX = 160;

const styles = {
  main: css({
    position: "relative",
    zIndex: 1,
    minHeight: "100vh",
    display: "flex",
    flexDirection: "column",
    alignItems: "center",
    justifyContent: "center",
    gap: "8px",
    padding: "32px",
    textAlign: "center",
  }),
  header: css({ display: "flex", flexDirection: "column", alignItems: "center", gap: "14px" }),
  badge: css({
    display: "inline-flex",
    alignItems: "center",
    height: "24px",
    paddingInline: "12px",
    cornerCut: "6px",
    background: "color-mix(in oklch, {colors.accent} 14%, transparent)",
    fontFamily: "display",
    fontSize: "0.6rem",
    letterSpacing: "0.28em",
    textTransform: "uppercase",
    color: "accent",
  }),
  title: css({
    margin: "0",
    fontFamily: "display",
    fontSize: "1.7rem",
    fontWeight: "400",
    lineHeight: "1.1",
    color: "color-mix(in oklch, {colors.accent} 82%, white)",
    textShadow: "0 0 18px color-mix(in oklch, {colors.accent} 45%, transparent)",
  }),
  text: css({ margin: "0", fontSize: "0.92rem", lineHeight: "1.55", color: "onSurfaceMuted", maxWidth: "26rem" }),
  form: css({ display: "flex", flexDirection: "column", gap: "12px", width: "min(420px, 86vw)", marginTop: "12px" }),
  fieldBar: css({
    display: "flex",
    height: "50px",
    background: "consoleBg",
    border: "1px solid color-mix(in oklch, {colors.accent} 35%, transparent)",
    cornerCut: "10px",
    transition: "border-color 0.2s",
    "&:focus-within": { borderColor: "color-mix(in oklch, {colors.accent} 85%, transparent)" },
  }),
  input: css({
    flex: "1",
    minWidth: "0",
    height: "100%",
    paddingInline: "16px",
    background: "transparent",
    border: "none",
    borderRadius: "0",
    color: "onSurface",
    fontFamily: "body",
    "&::placeholder": { color: "onSurfaceMuted" },
    _disabled: { opacity: 0.6 },
  }),
  code: css({ fontFamily: "display", textTransform: "uppercase", letterSpacing: "0.1em" }),
  redeemed: css({ margin: "0", color: "accent", fontSize: "0.92rem" }),
  buttons: css({ display: "flex", gap: "10px" }),
  button: css.raw({
    flex: "1",
    height: "46px",
    cornerCut: "10px",
    fontFamily: "display",
    letterSpacing: "0.08em",
    textTransform: "uppercase",
    transition: "filter 0.2s, opacity 0.2s",
    _disabled: { opacity: 0.55, cursor: "default" },
  }),
  back: css.raw({
    flex: "0 0 auto",
    paddingInline: "22px",
    color: "onSurface",
    border: "1px solid color-mix(in oklch, {colors.accent} 45%, transparent)",
    _hover: { borderColor: "accent" },
  }),
  primary: css.raw({
    color: "onAccent",
    background: "linear-gradient(135deg, {colors.accent}, {colors.accentDeep})",
    _hover: { filter: "brightness(1.08)" },
  }),
  error: css({
    margin: "4px 0 0",
    color: "danger",
    fontSize: "0.88rem",
    maxWidth: "26rem",
  }),
};

interface StepCopy {
  badge: () => string;
  title: () => string;
  text: () => string;
}

const copy: Record<OnboardingStep, StepCopy> = {
  username: { badge: m.onboarding.stepTag, title: m.onboarding.usernameTitle, text: m.onboarding.usernameHint },
  profile: { badge: m.onboarding.stepProfile, title: m.onboarding.profileTitle, text: m.onboarding.profileHint },
  birthdate: { badge: m.onboarding.stepAge, title: m.onboarding.ageTitle, text: m.onboarding.tooYoung },
  invite: { badge: m.onboarding.stepCode, title: m.onboarding.inviteTitle, text: m.onboarding.inviteHint },
  saving: { badge: m.onboarding.stepCode, title: m.onboarding.inviteTitle, text: m.onboarding.inviteHint },
};

function StepForm(props: ParentProps<{ onSubmit: () => void }>) {
  return (
    <form
      class={styles.form}
      noValidate
      onSubmit={(event) => {
        event.preventDefault();
        props.onSubmit();
      }}
    >
      {props.children}
    </form>
  );
}

function TextField(props: JSX.InputHTMLAttributes<HTMLInputElement>) {
  const [local, rest] = splitProps(props, ["class"]);
  return (
    <div class={styles.fieldBar}>
      <input class={cx(styles.input, local.class)} autocomplete="off" spellcheck={false} {...rest} />
    </div>
  );
}

function StepButtons(props: { primary: string; back?: () => void; disabled: boolean }) {
  return (
    <div class={styles.buttons}>
      <Show when={props.back}>
        {(back) => (
          <button
            type="button"
            class={css(styles.button, styles.back)}
            disabled={props.disabled}
            onClick={() => back()()}
          >
            {m.onboarding.back()}
          </button>
        )}
      </Show>
      <button type="submit" class={css(styles.button, styles.primary)} disabled={props.disabled}>
        {props.primary}
      </button>
    </div>
  );
}

export function OnboardingWizard() {
  const auth = useAuth();
  const wizard = createOnboardingStore(onboardingServiceOf(auth));
  const { state } = wizard;
  let main!: HTMLElement;

  createEffect(
    on(
      () => state.step,
      () => {
        requestAnimationFrame(() => main.querySelector<HTMLInputElement>("input:not(:disabled)")?.focus());
      },
    ),
  );

  const saving = () => state.step === "saving";

  return (
    <main ref={main} class={styles.main}>
      <div class={styles.header}>
        <ProgressRing
          total={STEP_COUNT}
          completed={saving() ? STEP_COUNT : stepIndex[state.step]}
          step={stepIndex[state.step]}
        />
        <span class={styles.badge}>{copy[state.step].badge()}</span>
      </div>
      <h1 class={styles.title}>{copy[state.step].title()}</h1>
      <p class={styles.text}>{copy[state.step].text()}</p>

      <Switch>
        <Match when={state.step === "username"}>
          <StepForm onSubmit={wizard.submitUsername}>
            <TextField
              required
              autofocus
              minLength={3}
              maxLength={USERNAME_MAX}
              placeholder={m.onboarding.usernamePlaceholder()}
              aria-label={m.onboarding.usernamePlaceholder()}
              value={state.username}
              onInput={(event) => wizard.setUsername(event.currentTarget.value)}
            />
            <StepButtons primary={m.onboarding.lockIn()} disabled={false} />
          </StepForm>
        </Match>
        <Match when={state.step === "profile"}>
          <StepForm onSubmit={wizard.submitProfile}>
            <TextField
              autofocus
              placeholder={m.onboarding.displayName()}
              aria-label={m.onboarding.displayName()}
              aria-describedby="onboarding-name-limit"
              value={state.displayName}
              onInput={(event) => wizard.setDisplayName(event.currentTarget.value)}
            />
            <LengthNote id="onboarding-name-limit" text={state.displayName} max={DISPLAY_NAME_MAX} />
            <TextField
              placeholder={m.onboarding.bioPlaceholder()}
              aria-label={m.onboarding.bioPlaceholder()}
              aria-describedby="onboarding-bio-limit"
              value={state.bio}
              onInput={(event) => wizard.setBio(event.currentTarget.value)}
            />
            <LengthNote id="onboarding-bio-limit" text={state.bio} max={BIO_MAX} />
            <StepButtons
              primary={m.onboarding.next()}
              back={wizard.back}
              disabled={overLimit(state.displayName, DISPLAY_NAME_MAX) || overLimit(state.bio, BIO_MAX)}
            />
          </StepForm>
        </Match>
        <Match when={state.step === "birthdate"}>
          <StepForm onSubmit={wizard.submitBirthDate}>
            <BirthDateInput value={state.birthDate} onChange={wizard.setBirthDate} />
            <StepButtons primary={m.onboarding.next()} back={wizard.back} disabled={false} />
          </StepForm>
        </Match>
        <Match when={state.step === "invite" || saving()}>
          <StepForm onSubmit={() => void wizard.save()}>
            <Show when={!state.redeemed} fallback={<p class={styles.redeemed}>{m.onboarding.inviteRedeemed()}</p>}>
              <TextField
                class={styles.code}
                placeholder={m.signIn.invitePlaceholder()}
                aria-label={m.onboarding.stepCode()}
                disabled={saving()}
                value={state.code}
                onInput={(event) => {
                  wizard.setCode(event.currentTarget.value);
                  event.currentTarget.value = state.code;
                }}
              />
            </Show>
            <StepButtons
              primary={saving() ? m.onboarding.saving() : m.onboarding.dropIn()}
              back={wizard.back}
              disabled={saving()}
            />
          </StepForm>
        </Match>
      </Switch>

      <Show when={state.error} keyed>
        {(error) => (
          <p class={cx(styles.error, shakeOnce)} role="alert">
            {error}
          </p>
        )}
      </Show>
    </main>
  );
}
