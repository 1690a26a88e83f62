// The region screen's interest form: one e-mail, noted for a notice when the region goes live.
import { createSignal } from "solid-js";

export type InterestState = "idle" | "saving" | "done" | "error";

export interface RegionDeps {
  sdk: { registerInterest(interest: { country: string | null; email: string }): Promise<unknown> };
  country: () => string | null;
}

export type RegionStore = ReturnType<typeof createRegionStore>;

export function createRegionStore(deps: RegionDeps) {
  const [email, setEmail] = createSignal("");
  const [state, setState] = createSignal<InterestState>("idle");

  async function submit(): Promise<void> {
    const address = email().trim();
    if (!address || state() === "saving" || state() === "done") return;
    setState("saving");
    try {
      await deps.sdk.registerInterest({ country: deps.country(), email: address });
      setState("done");
    } catch (error) {
      console.error("interest capture failed", error);
      setState("error");
    }
  }

  return { email, setEmail, state, submit };
}
