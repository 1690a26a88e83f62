import { afterEach, describe, expect, it, vi } from "vitest";
import { createRoot } from "solid-js";
import { createRegionStore } from "./regionStore";

describe("region interest form", () => {
  afterEach(() => vi.restoreAllMocks());

  function makeStore(registerInterest: (interest: unknown) => Promise<unknown>, country: string | null) {
    return createRoot(() => createRegionStore({ sdk: { registerInterest }, country: () => country }));
  }

  it("sends the trimmed address with the country, once, and never a blank one", async () => {
    const registerInterest = vi.fn(async () => ({}));
    const store = makeStore(registerInterest, null);
    store.setEmail("   ");
    await store.submit();
    expect(store.state()).toBe("idle");
    store.setEmail(" ada@example.com ");
    const sending = store.submit();
    expect(store.state()).toBe("saving");
    await store.submit();
    await sending;
    expect(store.state()).toBe("done");
    expect(registerInterest.mock.calls).toEqual([[{ country: null, email: "ada@example.com" }]]);
  });

  it("keeps the address after a failure and lets a second send succeed", async () => {
    vi.spyOn(console, "error").mockImplementation(() => {});
    const registerInterest = vi.fn().mockRejectedValueOnce(new Error("offline")).mockResolvedValueOnce({});
    const store = makeStore(registerInterest, "BR");
    store.setEmail("ada@example.com");
    await store.submit();
    expect(store.state()).toBe("error");
    expect(console.error).toHaveBeenCalledWith("interest capture failed", expect.any(Error));
    expect(store.email()).toBe("ada@example.com");
    await store.submit();
    expect(store.state()).toBe("done");
    expect(registerInterest).toHaveBeenLastCalledWith({ country: "BR", email: "ada@example.com" });
  });
});
