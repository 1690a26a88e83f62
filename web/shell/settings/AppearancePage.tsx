import { Show } from "solid-js";
import { CursorSizeChoice, CursorStyleChoice } from "../frame/cursor/CursorChoices";
import { cursorMode } from "../frame/cursor/cursorStore";
import { SettingsPage, SettingsRow, SettingsSection } from "./layout";

export default function AppearancePage() {
  return (
    <SettingsPage title="Appearance">
      <SettingsSection title="Cursor">
        <SettingsRow
          label="Cursor style"
          description="Use the branded Voram cursor, or fall back to your system cursor."
        >
          <CursorStyleChoice />
        </SettingsRow>
        <Show when={cursorMode() === "branded"}>
          <SettingsRow label="Cursor size" description="How large the Voram cursor renders on screen.">
            <CursorSizeChoice />
          </SettingsRow>
        </Show>
      </SettingsSection>
    </SettingsPage>
  );
}
