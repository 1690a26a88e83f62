// The forms of the sign-in screen: the invite gate, the passkey form and the status block under
// the wheel. Each reads and calls the screen's store.
import { Match, Show, Switch, type JSX } from "solid-js";
import KeyRound from "lucide-solid/icons/key-round";
import { cx } from "../../../styled-system/css";
import { m } from "../../i18n";
import { FieldBar, fieldButton } from "../../ui/FieldBar";
import { Spinner } from "../../ui/Spinner";
import { enter, enterAfter, shakeOnce } from "../../ui/motion";
import type { SignInStore } from "./signInStore";
import * as s from "./SignInScreen.styles";

const focusOnMount = (el: HTMLInputElement) => queueMicrotask(() => el.focus());

function InviteCodeField(props: { store: SignInStore; autofocus?: boolean }) {
  return (
    <input
      ref={props.autofocus ? focusOnMount : undefined}
      class={s.codeInput}
      name="invite-code"
      required
      autocomplete="off"
      spellcheck={false}
      placeholder={m.signIn.invitePlaceholder()}
      aria-label={m.signIn.invitePlaceholder()}
      value={props.store.inviteCode()}
      onInput={(e) => props.store.setInviteCode(e.currentTarget.value)}
    />
  );
}

export function InviteGate(props: { store: SignInStore; style?: JSX.CSSProperties }) {
  return (
    <div class={cx(s.gate, enter)} style={props.style} data-testid="invite-gate">
      <p class={s.gateTitle}>{m.signIn.inviteRequired()}</p>
      <FieldBar onSubmit={props.store.submitGate}>
        <InviteCodeField store={props.store} autofocus />
        <button type="submit" class={fieldButton}>
          {m.signIn.lockItIn()}
        </button>
      </FieldBar>
      <button type="button" class={s.textButton} onClick={props.store.skipGate}>
        {m.signIn.alreadyIn()}
      </button>
    </div>
  );
}

function EmailField(props: { store: SignInStore; autofocus?: boolean }) {
  return (
    <input
      ref={props.autofocus ? focusOnMount : undefined}
      type="email"
      name="email"
      required
      autocomplete="email"
      placeholder={m.signIn.emailPlaceholder()}
      aria-label={m.signIn.emailPlaceholder()}
      value={props.store.email()}
      disabled={props.store.running()}
      onInput={(e) => props.store.setEmail(e.currentTarget.value)}
    />
  );
}

export function PasskeyForm(props: { store: SignInStore }) {
  return (
    <div class={s.passkeyForm} data-testid="passkey-form">
      <FieldBar onSubmit={props.store.submitPasskey}>
        <span class={s.keyCell} aria-hidden="true">
          <KeyRound size={18} />
        </span>
        <EmailField store={props.store} autofocus />
        <button type="submit" class={fieldButton} disabled={props.store.running()} aria-label={m.signIn.continue()}>
          <Show when={props.store.status().kind === "passkey_busy"} fallback={m.signIn.continue()}>
            <Spinner size={16} />
          </Show>
        </button>
      </FieldBar>
      <p class={cx(s.hint, enter)} style={enterAfter(80)}>
        {m.signIn.passkeyHint()}
      </p>
    </div>
  );
}

export function StatusBlock(props: { store: SignInStore }) {
  const store = props.store;
  const kind = () => store.status().kind;
  // A new failure is a new element, so each one shakes.
  const failure = () => {
    const status = store.status();
    return status.kind === "error" ? status : undefined;
  };
  return (
    <div class={cx(s.statusBlock, enter)} style={enterAfter(0, 0.45)} role="status" data-testid="sign-in-status">
      <Switch>
        <Match when={kind() === "busy"}>
          <p class={s.shimmer}>{m.signIn.finishInBrowser()}</p>
        </Match>
        <Match when={kind() === "passkey_busy"}>
          <p class={s.shimmer}>{m.signIn.waitingForPasskey()}</p>
        </Match>
        <Match when={kind() === "passkey_code"}>
          <p class={s.statusText}>{m.signIn.codeHint()}</p>
          <FieldBar onSubmit={store.submitCode}>
            <input
              ref={focusOnMount}
              name="code"
              required
              inputmode="numeric"
              autocomplete="one-time-code"
              placeholder={m.signIn.code()}
              aria-label={m.signIn.code()}
              value={store.code()}
              onInput={(e) => store.setCode(e.currentTarget.value)}
            />
            <button type="submit" class={fieldButton}>
              {m.signIn.verify()}
            </button>
          </FieldBar>
        </Match>
        <Match when={kind() === "steam_email"}>
          <p class={s.statusText}>{m.signIn.steamEmailHint()}</p>
          <FieldBar onSubmit={store.submitSteamEmail}>
            <EmailField store={store} autofocus />
            <button type="submit" class={fieldButton}>
              {m.signIn.steamEmailContinue()}
            </button>
          </FieldBar>
        </Match>
        <Match when={kind() === "invite_required"}>
          <p class={s.statusText}>{m.signIn.inviteHint()}</p>
          <FieldBar onSubmit={store.submitInviteRequired}>
            <InviteCodeField store={store} autofocus />
            <button type="submit" class={fieldButton}>
              {m.signIn.lockItIn()}
            </button>
          </FieldBar>
        </Match>
        <Match when={kind() === "waitlisted"}>
          <p class={s.statusText}>{m.signIn.waitlisted()}</p>
        </Match>
        <Match when={failure()} keyed>
          {(status) => (
            <p class={cx(s.errorText, shakeOnce)} role="alert">
              {status.message}
            </p>
          )}
        </Match>
      </Switch>
    </div>
  );
}
