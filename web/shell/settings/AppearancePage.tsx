// The appearance page. Its cursor controls come with the branded cursor.
import { SettingsPage } from "./layout";

export default function AppearancePage() {
  return <SettingsPage title="Appearance">{null}</SettingsPage>;
}
