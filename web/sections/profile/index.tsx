import type { SectionProps } from "../registry";
import { ProfileView } from "./ProfileView";

export default function ProfileContent(_props: SectionProps) {
  return <ProfileView />;
}
