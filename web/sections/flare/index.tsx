import type { SectionProps } from "../../shell/sectionIds";
import { FlaresView } from "./FlaresView";

export default function FlareContent(_props: SectionProps) {
  return <FlaresView />;
}
