import type { SectionProps } from "../registry";
import { MessagesView } from "./MessagesView";

export default function MessagesContent(_props: SectionProps) {
  return <MessagesView />;
}
