import type { SectionProps } from "../../shell/sectionIds";
import { ProfileView } from "./page/ProfileView";

export default function ProfileContent(_props: SectionProps) {
  return <ProfileView />;
}
