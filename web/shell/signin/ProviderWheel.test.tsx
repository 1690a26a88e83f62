import { afterEach, expect, it } from "vitest";
import { createSignal } from "solid-js";
import { render } from "solid-js/web";
import { ProviderWheel } from "./ProviderWheel";
import { wheelMode } from "./wheelMode";
import type { ProviderId } from "./providers";

let dispose = () => {};
afterEach(() => dispose());

function mount(initial: { busyProvider?: ProviderId; passkeyBusy?: boolean; passkeyAvailable?: boolean } = {}) {
  const [busyProvider, setBusyProvider] = createSignal(initial.busyProvider);
  const [passkeyBusy, setPasskeyBusy] = createSignal(initial.passkeyBusy ?? false);
  const selected: ProviderId[] = [];
  let passkeys = 0;
  // Clicks reach Solid's handlers through the document.
  const host = document.body.appendChild(document.createElement("div"));
  dispose = render(
    () => (
      <ProviderWheel
        busyProvider={busyProvider()}
        passkeyBusy={passkeyBusy()}
        passkeyAvailable={initial.passkeyAvailable ?? true}
        onSelect={(id) => selected.push(id)}
        onPasskey={() => passkeys++}
      />
    ),
    host,
  );
  const button = (name: string) => host.querySelector<HTMLButtonElement>(`[aria-label="${name}"]`)!;
  const states = () =>
    [...host.querySelectorAll<HTMLButtonElement>("[data-provider]")].map(
      (b) => `${b.dataset.provider}:${b.dataset.state}:${b.disabled}`,
    );
  return { button, states, selected, passkeys: () => passkeys, setBusyProvider, setPasskeyBusy };
}

it("opens the ring with the toggle and signs in with an open provider", () => {
  const wheel = mount();
  expect(wheel.states().every((s) => s.endsWith(":hidden:true"))).toBe(true);
  expect(wheel.button("Social").getAttribute("aria-expanded")).toBe("false");
  expect(wheelMode()).toBe("passkey");

  wheel.button("Social").click();
  expect(wheel.button("Social").getAttribute("aria-expanded")).toBe("true");
  expect(wheelMode()).toBe("social");
  wheel.button("Continue with Apple").click();
  wheel.button("Continue with Passkey").click();
  expect([wheel.selected, wheel.passkeys()]).toEqual([["apple"], 1]);

  wheel.button("Social").click();
  expect(wheelMode()).toBe("passkey");
});

it("keeps the ring open and everything else disabled while a provider signs in, even with the toggle closed", () => {
  const wheel = mount({ busyProvider: "google" });
  expect(wheel.states()).toEqual([
    "steam:dimmed:true",
    "discord:dimmed:true",
    "google:busy:true",
    "twitch:dimmed:true",
    "apple:dimmed:true",
  ]);
  expect([wheel.button("Social").disabled, wheel.button("Continue with Passkey").disabled]).toEqual([true, true]);
  expect(wheelMode()).toBe("social");
  // A failed sign-in returns the wheel to the toggle's state.
  wheel.setBusyProvider(undefined);
  expect(wheelMode()).toBe("passkey");
});

it("dims the open providers and spins the passkey button while a passkey sign-in runs", () => {
  const wheel = mount();
  wheel.button("Social").click();
  wheel.setPasskeyBusy(true);
  expect(wheel.states().every((s) => s.endsWith(":dimmed:true"))).toBe(true);
  expect(wheel.button("Continue with Passkey").disabled).toBe(true);
  expect(wheel.button("Continue with Passkey").querySelector("svg")).toBeNull();
});

it("disables only the passkey button when passkeys are not available", () => {
  const wheel = mount({ passkeyAvailable: false });
  expect(wheel.button("Continue with Passkey").disabled).toBe(true);
  wheel.button("Social").click();
  expect(wheel.states().every((s) => s.endsWith(":open:false"))).toBe(true);
});
