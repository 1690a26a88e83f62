// The controls of the cursor setting on the appearance page: segmented choices of mode and size.
import { For } from "solid-js";
import { css } from "../../../../styled-system/css";
import { cursorMode, cursorSize, setCursorMode, setCursorSize, type CursorMode, type CursorSize } from "./cursorStore";

const group = css({
  display: "inline-flex",
  gap: "4px",
  padding: "4px",
  borderRadius: "11px",
  background: "surfaceElevated",
  border: "1px solid token(colors.border)",
});

const option = css({
  padding: "6px 16px",
  borderRadius: "8px",
  fontSize: "13px",
  fontWeight: 600,
  color: "onSurfaceMuted",
  cursor: "pointer",
  transition: "background 0.12s, color 0.12s",
  _hover: { color: "onSurface" },
  "&[aria-pressed=true]": { background: "accent", color: "canvas" },
});

function SegmentedChoice<T extends string>(props: {
  label: string;
  options: readonly (readonly [T, string])[];
  value: T;
  onChoose: (value: T) => void;
}) {
  return (
    <div class={group} role="group" aria-label={props.label}>
      <For each={props.options}>
        {([value, text]) => (
          <button
            type="button"
            class={option}
            aria-pressed={props.value === value}
            onClick={() => props.onChoose(value)}
          >
            {text}
          </button>
        )}
      </For>
    </div>
  );
}

const MODES = [
  ["branded", "Voram"],
  ["native", "System"],
] as const satisfies readonly (readonly [CursorMode, string])[];
const SIZES = [
  ["sm", "Small"],
  ["md", "Standard"],
  ["lg", "Large"],
] as const satisfies readonly (readonly [CursorSize, string])[];

export function CursorStyleChoice() {
  return <SegmentedChoice label="Cursor style" options={MODES} value={cursorMode()} onChoose={setCursorMode} />;
}

export function CursorSizeChoice() {
  return <SegmentedChoice label="Cursor size" options={SIZES} value={cursorSize()} onChoose={setCursorSize} />;
}
