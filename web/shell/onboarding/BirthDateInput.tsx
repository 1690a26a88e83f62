// The birth date as three typed fields with rolling digit wheels above them and a live line that
// says what the date means for the account.
import { createEffect, createMemo, createSignal, For, Index, onCleanup, Show, type JSX } from "solid-js";
import { css } from "../../../styled-system/css";
import { designTokenVar } from "../../styles/tokens";
import { currentLocale, m } from "../../i18n";
import { useAuth } from "../auth";
import {
  classifyAge,
  fieldLength,
  reportedValue,
  resolveBirthDate,
  typedDigits,
  typedFromIso,
  yearRange,
  type AgeClass,
  type BirthField,
  type TypedBirthDate,
} from "./birthDate";

export interface BirthDateInputProps {
  value: string;
  onChange: (value: string) => void;
}

const ROW_PX = 34;
const VISIBLE_ROWS = 5;
const DEG_PER_ROW = 18;
const ROW_DEPTH_PX = 107;
const ROWS_AROUND = 6;
const FOLLOW = 0.2;
const SNAP = 0.002;
const AMBER = "oklch(0.82 0.15 78)";

const toneOf: Record<AgeClass["kind"], string | undefined> = {
  empty: designTokenVar("colors.accent"),
  tooYoung: designTokenVar("colors.danger"),
  almost: AMBER,
  teen: AMBER,
  adult: designTokenVar("colors.accent"),
};

function ageLine(age: AgeClass): string {
  switch (age.kind) {
    case "empty":
      return m.birthDate.prompt();
    case "tooYoung":
      return m.birthDate.ageTooYoung({ age: age.age });
    case "almost":
      return age.days <= 1
        ? m.birthDate.waitTomorrow({ age: age.age })
        : m.birthDate.waitDays({ age: age.age, days: age.days });
    case "teen":
      return m.birthDate.ageTeen({ age: age.age });
    case "adult":
      return m.birthDate.ageCleared({ age: age.age });
  }
}

const styles = {
  root: css({ display: "flex", flexDirection: "column", gap: "12px", width: "min(400px, 90vw)", marginInline: "auto" }),
  wheels: css({
    position: "relative",
    height: `${ROW_PX * VISIBLE_ROWS}px`,
    display: "grid",
    gridTemplateColumns: "repeat(3, 1fr)",
  }),
  band: css({
    position: "absolute",
    left: "8%",
    right: "8%",
    top: "50%",
    height: `${ROW_PX}px`,
    transform: "translateY(-50%)",
    pointerEvents: "none",
    "&::before, &::after": {
      content: '""',
      position: "absolute",
      left: "0",
      right: "0",
      height: "1px",
      background: "var(--tone)",
      opacity: 0.35,
    },
    "&::before": { top: "0" },
    "&::after": { bottom: "0" },
  }),
  wheel: css({
    position: "relative",
    height: "100%",
    perspective: "440px",
    overflow: "hidden",
    maskImage: "linear-gradient(to bottom, transparent, black 20%, black 80%, transparent)",
    transition: "opacity 0.3s",
    "&[data-empty]": { opacity: 0.32 },
  }),
  row: css({
    position: "absolute",
    left: "0",
    right: "0",
    top: "50%",
    height: `${ROW_PX}px`,
    marginTop: `-${ROW_PX / 2}px`,
    display: "flex",
    alignItems: "center",
    justifyContent: "center",
    fontFamily: "body",
    fontSize: "1.25rem",
    fontWeight: "600",
    fontVariantNumeric: "tabular-nums",
    color: "onSurface",
    backfaceVisibility: "hidden",
    "&[data-current]": { color: "var(--tone)", textShadow: "0 0 16px var(--tone)" },
  }),
  fields: css({
    display: "flex",
    alignItems: "center",
    justifyContent: "center",
    gap: "14px",
    height: "64px",
    paddingInline: "34px",
    background: "consoleBg",
    border: "1px solid color-mix(in oklch, {colors.accent} 35%, transparent)",
    cornerCut: "12px",
    transition: "border-color 0.2s",
    "&:focus-within": { borderColor: "color-mix(in oklch, {colors.accent} 85%, transparent)" },
  }),
  field: css({
    position: "relative",
    display: "inline-flex",
    justifyContent: "center",
    alignItems: "center",
    height: "100%",
  }),
  input: css({
    position: "absolute",
    inset: "0",
    width: "100%",
    height: "100%",
    opacity: 0,
    padding: "0",
    border: "none",
    background: "transparent",
    cursor: "text",
  }),
  digits: css({
    fontFamily: "body",
    fontSize: "1.5rem",
    fontWeight: "600",
    fontVariantNumeric: "tabular-nums",
    letterSpacing: "0.04em",
    color: "accent",
    pointerEvents: "none",
    display: "inline-flex",
    alignItems: "center",
    "&[data-placeholder]": { color: "onSurfaceMuted" },
  }),
  caret: css({
    display: "inline-block",
    width: "2px",
    height: "1.2em",
    marginLeft: "1px",
    background: "accent",
    animation: "caretBlink 1.06s steps(1, end) infinite",
    _motionReduce: { animation: "none" },
  }),
  separator: css({ color: "color-mix(in oklch, {colors.accent} 50%, transparent)", fontSize: "1.2rem" }),
  status: css({
    minHeight: "20px",
    display: "flex",
    alignItems: "center",
    justifyContent: "center",
    gap: "8px",
    fontSize: "0.9rem",
    fontWeight: "600",
    color: "var(--tone)",
    "&[data-class=empty]": { color: "onSurfaceMuted" },
  }),
  dot: css({
    width: "7px",
    height: "7px",
    borderRadius: "full",
    background: "var(--tone)",
    boxShadow: "0 0 8px var(--tone)",
  }),
};

const fieldWidth: Record<BirthField, string> = { day: "2.2em", month: "3em", year: "4em" };
const placeholders: Record<BirthField, string> = { day: "TT", month: "MM", year: "JJJJ" };
const order: BirthField[] = ["day", "month", "year"];

/** A wheel of values that rolls smoothly towards its target. */
function DigitWheel(props: {
  target: number;
  min: number;
  max: number;
  label: (value: number) => string;
  empty: boolean;
}) {
  const [shown, setShown] = createSignal(props.target);
  let frame = 0;
  const follow = () => {
    const gap = props.target - shown();
    if (Math.abs(gap) < SNAP) {
      setShown(props.target);
      frame = 0;
      return;
    }
    setShown(shown() + gap * FOLLOW);
    frame = requestAnimationFrame(follow);
  };
  createEffect(() => {
    if (props.target !== shown() && frame === 0) frame = requestAnimationFrame(follow);
  });
  onCleanup(() => cancelAnimationFrame(frame));

  const rows = createMemo(() => {
    const centre = Math.round(shown());
    const values: number[] = [];
    for (let v = Math.max(props.min, centre - ROWS_AROUND); v <= Math.min(props.max, centre + ROWS_AROUND); v++)
      values.push(v);
    return values;
  });

  return (
    <div class={styles.wheel} data-empty={props.empty ? "" : undefined}>
      <For each={rows()}>
        {(value) => {
          const angle = () => (value - shown()) * DEG_PER_ROW;
          return (
            <div
              class={styles.row}
              data-current={Math.abs(value - props.target) < 0.5 ? "" : undefined}
              style={{
                transform: `rotateX(${angle()}deg) translateZ(${ROW_DEPTH_PX}px)`,
                opacity: Math.min(Math.max(1 - Math.abs(angle()) / 70, 0), 1),
              }}
            >
              {props.label(value)}
            </div>
          );
        }}
      </For>
    </div>
  );
}

export function BirthDateInput(props: BirthDateInputProps) {
  const auth = useAuth();
  const today = new Date();
  const years = yearRange(today);
  const [typed, setTyped] = createSignal<TypedBirthDate>(typedFromIso(props.value));
  const [active, setActive] = createSignal<BirthField | null>(null);
  const inputs: Partial<Record<BirthField, HTMLInputElement>> = {};

  const date = createMemo(() => resolveBirthDate(typed(), today));
  const age = createMemo(() => classifyAge(typed(), auth.agePolicy(), today));
  const monthName = new Intl.DateTimeFormat(currentLocale(), { month: "short" });

  let reported = props.value;
  createEffect(() => {
    const value = reportedValue(typed(), today);
    if (value === reported) return;
    reported = value;
    props.onChange(value);
  });

  const focusField = (field: BirthField | undefined) => field && inputs[field]?.focus();

  function onInput(field: BirthField, event: InputEvent & { currentTarget: HTMLInputElement }) {
    const digits = typedDigits(field, event.currentTarget.value);
    event.currentTarget.value = digits;
    setTyped((before) => ({ ...before, [field]: digits }));
    if (field !== "year" && digits.length === 2) focusField(order[order.indexOf(field) + 1]);
  }

  function onKeyDown(field: BirthField, event: KeyboardEvent) {
    if (event.key !== "Backspace" || field === "day" || typed()[field] !== "") return;
    event.preventDefault();
    focusField(order[order.indexOf(field) - 1]);
  }

  function onBlur() {
    setTimeout(() => {
      if (!order.some((field) => inputs[field] === document.activeElement)) setActive(null);
    });
  }

  const label: Record<BirthField, () => string> = {
    day: m.birthDate.day,
    month: m.birthDate.month,
    year: m.birthDate.year,
  };

  const field = (name: BirthField): JSX.Element => (
    <label class={styles.field} style={{ "min-width": fieldWidth[name] }}>
      <input
        ref={(el) => (inputs[name] = el)}
        class={styles.input}
        inputMode="numeric"
        autocomplete="off"
        maxLength={fieldLength[name]}
        aria-label={label[name]()}
        autofocus={name === "day"}
        value={typed()[name]}
        onInput={(event) => onInput(name, event)}
        onKeyDown={(event) => onKeyDown(name, event)}
        onFocus={() => setActive(name)}
        onBlur={onBlur}
      />
      <span class={styles.digits} data-placeholder={typed()[name] === "" && active() !== name ? "" : undefined}>
        {typed()[name] === "" && active() !== name ? placeholders[name] : typed()[name]}
        <Show when={active() === name}>
          <span class={styles.caret} />
        </Show>
      </span>
    </label>
  );

  return (
    <div class={styles.root} style={{ "--tone": toneOf[age().kind] }}>
      {/* A picture of the fields below, which carry the values: faded neighbours are its look, not text to read. */}
      <div class={styles.wheels} aria-hidden="true" data-birth-wheels>
        <div class={styles.band} />
        <DigitWheel
          target={date().day}
          min={1}
          max={31}
          empty={typed().day === ""}
          label={(v) => String(v).padStart(2, "0")}
        />
        <DigitWheel
          target={date().month}
          min={1}
          max={12}
          empty={typed().month === ""}
          label={(v) => monthName.format(new Date(2020, v - 1, 1))}
        />
        <DigitWheel
          target={date().year}
          min={years.first}
          max={years.last}
          empty={typed().year.length !== 4}
          label={String}
        />
      </div>
      <div class={styles.fields}>
        <Index each={order}>
          {(name, i) => (
            <>
              <Show when={i > 0}>
                <span class={styles.separator}>·</span>
              </Show>
              {field(name())}
            </>
          )}
        </Index>
      </div>
      <div class={styles.status} data-class={age().kind} role="status">
        <Show when={age().kind !== "empty"}>
          <span class={styles.dot} />
        </Show>
        <span>{ageLine(age())}</span>
      </div>
    </div>
  );
}
