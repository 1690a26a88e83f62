import { For, Show } from "solid-js";
import { css } from "../../../styled-system/css";
import { cursorMode, cursorSize, setCursorMode, setCursorSize } from "../frame/cursor/cursorStore";
import { SettingsPage, SettingsRow, SettingsSection } from "./layout";

const segmented = css({
  display: "inline-flex",
  gap: "4px",
  padding: "4px",
  borderRadius: "11px",
  background: "surfaceElevated",
  border: "1px solid token(colors.border)",
});
const segment = css({
  padding: "6px 16px",
  borderRadius: "8px",
  fontSize: "13px",
  fontWeight: 600,
  color: "onSurfaceMuted",
  background: "transparent",
  border: "none",
  cursor: "pointer",
  transition: "background 0.12s, color 0.12s",
  _hover: { color: "onSurface" },
  "&[aria-pressed=true]": { background: "accent", color: "canvas" },
});

function Segmented<T extends string>(props: { options: readonly [T, string][]; value: T; onChange: (value: T) => void }) {
  return (
    <div class={segmented}>
      <For each={props.options}>
        {([value, label]) => (
          <button type="button" class={segment} aria-pressed={props.value === value} onClick={() => props.onChange(value)}>
            {label}
          </button>
        )}
      </For>
    </div>
  );
}

export default function AppearancePage() {
  return (
    <SettingsPage title="Appearance">
      <SettingsSection title="Cursor">
        <SettingsRow label="Cursor style" description="Use the branded Voram cursor, or fall back to your system cursor.">
          <Segmented
            options={[["branded", "Voram"], ["native", "System"]]}
            value={cursorMode()}
            onChange={setCursorMode}
          />
        </SettingsRow>
        <Show when={cursorMode() === "branded"}>
          <SettingsRow label="Cursor size" description="How large the Voram cursor renders on screen.">
            <Segmented
              options={[["sm", "Small"], ["md", "Standard"], ["lg", "Large"]]}
              value={cursorSize()}
              onChange={setCursorSize}
            />
          </SettingsRow>
        </Show>
      </SettingsSection>
    </SettingsPage>
  );
}
