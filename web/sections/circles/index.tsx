import type { SectionProps } from "../../shell/sectionIds";
import { CirclesView } from "./CirclesView";

export default function CirclesContent(_props: SectionProps) {
  return <CirclesView />;
}
