// The centre of the sign-in screen: the passkey button in the middle, the five providers on a
// ring that the "Social" toggle opens with a comet sweep.
import { createEffect, createSignal, For, Show } from "solid-js";
import KeyRound from "lucide-solid/icons/key-round";
import Share2 from "lucide-solid/icons/share-2";
import { m } from "../../i18n";
import { Spinner } from "../../ui/Spinner";
import { providers, type ProviderId } from "./providers";
import { providerButtonState, providerDelayMs, providerOffset } from "./wheelGeometry";
import { setWheelMode, wheelModeColour } from "./wheelMode";
import * as s from "./ProviderWheel.styles";

export interface ProviderWheelProps {
  busyProvider: ProviderId | undefined;
  passkeyBusy: boolean;
  passkeyAvailable: boolean;
  onSelect: (provider: ProviderId) => void;
  onPasskey: () => void;
}

export function ProviderWheel(props: ProviderWheelProps) {
  const [open, setOpen] = createSignal(false);
  const social = () => open() || props.busyProvider !== undefined;
  const busy = () => props.busyProvider !== undefined || props.passkeyBusy;
  const mode = () => (social() ? "social" : "passkey");
  createEffect(() => setWheelMode(mode()));

  return (
    <div class={s.wheel} style={{ "--mode": wheelModeColour[mode()] }} data-testid="provider-wheel">
      <span class={s.glow} style={{ "--glow": wheelModeColour.passkey }} data-shown={social() ? undefined : ""} />
      <span class={s.glow} style={{ "--glow": wheelModeColour.social }} data-shown={social() ? "" : undefined} />
      <Show when={!busy()}>
        <Show
          when={social()}
          fallback={[0, 1.75].map((delay) => (
            <span
              class={s.ping}
              style={{ width: "140px", height: "140px", "--ping-from": "0.9", "animation-delay": `${delay}s` }}
            />
          ))}
        >
          {[1.4, 3.15].map((delay) => (
            <span
              class={s.ping}
              style={{ width: "248px", height: "248px", "--ping-from": "1", "animation-delay": `${delay}s` }}
            />
          ))}
        </Show>
      </Show>
      <svg class={s.trace} viewBox="0 0 370 370" data-open={social() ? "" : undefined} aria-hidden="true">
        <circle class={s.traceGlow} data-glow="" cx="185" cy="185" r="124" transform="rotate(90 185 185)" />
        <circle class={s.traceLine} cx="185" cy="185" r="124" transform="rotate(90 185 185)" />
      </svg>
      <div class={s.cometLayer} data-open={social() ? "" : undefined} aria-hidden="true">
        <span class={s.comet} />
      </div>
      <For each={providers}>
        {(provider, index) => {
          const state = () =>
            providerButtonState(provider.id, {
              social: social(),
              busyProvider: props.busyProvider,
              passkeyBusy: props.passkeyBusy,
            });
          const offset = providerOffset(index());
          return (
            <button
              type="button"
              class={s.provider}
              data-state={state()}
              data-provider={provider.id}
              style={{
                "--tx": `${offset.x.toFixed(2)}px`,
                "--ty": `${offset.y.toFixed(2)}px`,
                "--delay": `${providerDelayMs(index(), social()).toFixed(1)}ms`,
                "--brand": provider.glow,
              }}
              aria-label={provider.label()}
              aria-hidden={state() === "hidden" ? "true" : undefined}
              disabled={state() !== "open"}
              onClick={() => props.onSelect(provider.id)}
            >
              <span class={s.disc}>
                <svg viewBox="0 0 24 24" aria-hidden="true">
                  <path d={provider.path} />
                </svg>
              </span>
              <Show when={state() === "open"}>
                <span class={s.flash} />
              </Show>
              <Show when={state() === "busy"}>
                <span class={s.busyArc} />
              </Show>
            </button>
          );
        }}
      </For>
      {/* Drawn above Social, so reached before it. */}
      <button
        type="button"
        class={s.passkey}
        aria-label={m.signIn.continueWithPasskey()}
        data-recessed={social() ? "" : undefined}
        data-dimmed={props.busyProvider !== undefined || !props.passkeyAvailable ? "" : undefined}
        disabled={busy() || !props.passkeyAvailable}
        onClick={() => props.onPasskey()}
      >
        <Show when={props.passkeyBusy} fallback={<KeyRound size={30} aria-hidden="true" />}>
          <Spinner size={26} />
        </Show>
        <span class={s.passkeyLabel} aria-hidden="true">
          {m.signIn.passkey()}
        </span>
      </button>
      <button
        type="button"
        class={s.toggle}
        aria-label={m.signIn.social()}
        aria-expanded={social()}
        disabled={busy()}
        onClick={() => setOpen(!open())}
      >
        <Share2 size={17} aria-hidden="true" />
        <span class={s.toggleLabel} aria-hidden="true">
          {m.signIn.social()}
        </span>
      </button>
    </div>
  );
}
