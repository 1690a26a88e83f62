import type { SectionProps } from "../../shell/sectionIds";
import { MessagesView } from "./MessagesView";

export default function MessagesContent(_props: SectionProps) {
  return <MessagesView />;
}
