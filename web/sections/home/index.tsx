import type { SectionProps } from "../registry";
import { EmptyPanel } from "../../ui/EmptyPanel";

export default function HomeContent(props: SectionProps) {
  return <EmptyPanel section={props.section} />;
}
