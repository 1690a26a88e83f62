import type { SectionProps } from "../registry";
import { FeedView } from "./FeedView";

export default function HomeContent(_props: SectionProps) {
  return <FeedView />;
}
