import type { SectionProps } from "../registry";
import { CirclesView } from "./CirclesView";

export default function CirclesContent(_props: SectionProps) {
  return <CirclesView />;
}
