import { render } from "solid-js/web";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { AuthProvider, DEFAULT_AGE_POLICY, type AuthStore } from "../auth";
import { BirthDateInput } from "./BirthDateInput";

const auth = { agePolicy: () => DEFAULT_AGE_POLICY, dispose: () => {} } as unknown as AuthStore;

let dispose: () => void;
let onChange: ReturnType<typeof vi.fn>;

function mount(value = "") {
  const host = document.createElement("div");
  document.body.append(host);
  onChange = vi.fn();
  dispose = render(
    () => (
      <AuthProvider store={auth}>
        <BirthDateInput value={value} onChange={onChange} />
      </AuthProvider>
    ),
    host,
  );
  const field = (name: string) => host.querySelector<HTMLInputElement>(`input[aria-label="${name}"]`)!;
  return {
    day: field("Day"),
    month: field("Month"),
    year: field("Year"),
    line: () => host.querySelector("[role=status]")!.textContent,
  };
}

function type(input: HTMLInputElement, text: string) {
  input.focus();
  input.value = text;
  input.dispatchEvent(new InputEvent("input", { bubbles: true }));
}

function backspace(input: HTMLInputElement) {
  const event = new KeyboardEvent("keydown", { key: "Backspace", bubbles: true, cancelable: true });
  input.dispatchEvent(event);
  return event.defaultPrevented;
}

beforeEach(() => {
  vi.useFakeTimers({ toFake: ["Date"] });
  vi.setSystemTime(new Date(2026, 5, 15, 12));
});

afterEach(() => {
  dispose();
  document.body.replaceChildren();
  vi.useRealTimers();
});

describe("BirthDateInput", () => {
  it("moves on as fields fill, reports the clamped date once complete and says what it means", () => {
    const { day, month, year, line } = mount();
    expect(line()).toBe("Type your date of birth.");
    type(day, "3x1");
    expect([day.value, document.activeElement]).toEqual(["31", month]);
    type(month, "02");
    expect(document.activeElement).toBe(year);
    type(year, "200");
    expect(onChange).not.toHaveBeenCalled();
    type(year, "20089");
    expect(year.value).toBe("2008");
    expect(onChange).toHaveBeenLastCalledWith("2008-02-29");
    expect(line()).toBe("Age 18 · cleared to drop");
    type(year, "200");
    expect(onChange).toHaveBeenLastCalledWith("");
  });

  it.each([
    ["2016-06-15", "Age 10 · too young for Voram"],
    ["2013-07-05", "Only 12 — 20 days till you're in. Come back!"],
    ["2013-06-16", "Only 12 — you're in tomorrow. Come back!"],
    ["2011-06-15", "Age 15 · teen account active"],
  ])("starting from %s says %j", (value, text) => {
    expect(mount(value).line()).toBe(text);
    expect(onChange).not.toHaveBeenCalled();
  });

  it("steps back with Backspace only from an empty month or year", () => {
    const { day, month, year } = mount();
    year.focus();
    expect(backspace(year)).toBe(true);
    expect(document.activeElement).toBe(month);
    expect(backspace(month)).toBe(true);
    expect(document.activeElement).toBe(day);
    expect(backspace(day)).toBe(false);
    type(month, "1");
    expect(backspace(month)).toBe(false);
    expect(document.activeElement).toBe(month);
  });
});
