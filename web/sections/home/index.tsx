import type { SectionProps } from "../../shell/sectionIds";
import { FeedView } from "./FeedView";

export default function HomeContent(_props: SectionProps) {
  return <FeedView />;
}
