import type { SectionProps } from "../../shell/sectionIds";
import { FeedView } from "./FeedView";
import { markOnce } from "../../shell/startupMarks";

markOnce("home-module");

export default function HomeContent(_props: SectionProps) {
  return <FeedView />;
}
