// What the main window shows while signed out: the wordmark, the tagline, the invite gate or the
// provider wheel, the passkey form and the status of the sign-in under way.
import { For, onCleanup, Show } from "solid-js";
import { cx } from "../../../styled-system/css";
import wordmarkUrl from "../../assets/wordmark.svg";
import { m } from "../../i18n";
import { PulseBadge } from "../../ui/PulseBadge";
import { enter, enterAfter, visuallyHidden } from "../../ui/motion";
import { listenForInviteLinks } from "./inviteLinks";
import { ProviderWheel } from "./ProviderWheel";
import { InviteGate, PasskeyForm, StatusBlock } from "./SignInForms";
import { createSignInStore, type SignInStore } from "./signInStore";
import { useAuth } from "../auth";
import * as s from "./SignInScreen.styles";

/** The tagline's sentences: each run up to and with its ".", trimmed. */
export const sentences = (text: string): string[] =>
  (text.match(/[^.]+\.?/g) ?? []).map((part) => part.trim()).filter(Boolean);

export function SignInView(props: { store: SignInStore; passkeyAvailable: boolean }) {
  const store = props.store;
  return (
    <main class={s.screen}>
      <PulseBadge divider class={cx(s.badge, enter)} style={enterAfter(120)}>
        {m.signIn.closedBeta()}
      </PulseBadge>
      <div class={s.scroller}>
        <div class={s.column}>
          <h1 class={visuallyHidden}>{m.signIn.welcome()}</h1>
          <img class={cx(s.wordmark, enter)} style={enterAfter(170)} src={wordmarkUrl} alt={m.app.title()} />
          <p class={s.tagline}>
            <For each={sentences(m.signIn.tagline())}>
              {(sentence, n) => (
                <span class={cx(s.sentenceColours[n() % 5], enter)} style={enterAfter(260 + n() * 90)}>
                  {sentence}
                </span>
              )}
            </For>
          </p>
          <Show
            when={store.gateShown()}
            fallback={
              <div class={enter} style={enterAfter(760)}>
                <ProviderWheel
                  busyProvider={store.busyProvider()}
                  passkeyBusy={store.status().kind === "passkey_busy"}
                  passkeyAvailable={props.passkeyAvailable}
                  onSelect={(provider) => void store.signInWithProvider(provider)}
                  onPasskey={store.showPasskeyForm}
                />
              </div>
            }
          >
            <InviteGate store={store} style={enterAfter(760, 0.5)} />
          </Show>
          <Show when={store.passkeyFormOpen()}>
            <PasskeyForm store={store} />
          </Show>
          <StatusBlock store={store} />
        </div>
      </div>
    </main>
  );
}

/** The screen of the phase "signedOut", over the window's auth store. */
export function SignInScreen() {
  const auth = useAuth();
  const store = createSignInStore(auth);
  onCleanup(listenForInviteLinks(store.setInviteCode));
  return <SignInView store={store} passkeyAvailable={auth.passkeyAvailable} />;
}
