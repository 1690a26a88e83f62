import type { SectionProps } from "../registry";
import { EmptyPanel } from "../../ui/EmptyPanel";

export default function FlareContent(props: SectionProps) {
  return <EmptyPanel section={props.section} />;
}
