import type { SectionProps } from "../registry";
import { FlaresView } from "./FlaresView";

export default function FlareContent(_props: SectionProps) {
  return <FlaresView />;
}
