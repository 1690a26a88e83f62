import { Show } from "solid-js";
import { css } from "../../../styled-system/css";
import { useAuth } from "../auth";
import { SettingsPage, SettingsRow, SettingsSection } from "./layout";

const identity = css({
  fontFamily: "ui-monospace, monospace",
  fontSize: "0.82rem",
  color: "onSurfaceMuted",
  padding: "7px 11px",
  borderRadius: "8px",
  background: "overlay.4",
  border: "1px solid token(colors.border)",
  wordBreak: "break-all",
  userSelect: "text",
});
const signOutButton = css({
  padding: "9px 18px",
  borderRadius: "10px",
  fontSize: "0.88rem",
  fontWeight: 600,
  cursor: "pointer",
  color: "ui.destructive",
  background: "color-mix(in oklab, token(colors.ui.destructive) 12%, transparent)",
  border: "1px solid color-mix(in oklab, token(colors.ui.destructive) 30%, transparent)",
  transition: "background 0.14s",
  _hover: { background: "color-mix(in oklab, token(colors.ui.destructive) 20%, transparent)" },
});

export default function AccountPage() {
  const auth = useAuth();
  return (
    <SettingsPage title="Account">
      <SettingsSection>
        <Show when={auth.identityId()}>
          {(id) => (
            <SettingsRow label="User ID" description="Your unique Voram identifier. Select to copy.">
              <span class={identity} data-selectable>
                {id()}
              </span>
            </SettingsRow>
          )}
        </Show>
        <SettingsRow label="Sign out" description="Sign out of Voram on this device.">
          <button type="button" class={signOutButton} onClick={() => void auth.signOut()}>
            Sign out
          </button>
        </SettingsRow>
      </SettingsSection>
    </SettingsPage>
  );
}
