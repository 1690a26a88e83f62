import type { SectionProps } from "../registry";
import { EmptyPanel } from "../../ui/EmptyPanel";

export default function ProfileContent(props: SectionProps) {
  return <EmptyPanel section={props.section} />;
}
