// What a panel shows of a section that has nothing to show yet: its name and its tagline.
import { css } from "../../styled-system/css";
import { SectionRegistry } from "../sections/registry";
import type { SectionId } from "../shell/sectionIds";

const box = css({
  minHeight: "100%",
  display: "flex",
  flexDirection: "column",
  alignItems: "center",
  justifyContent: "center",
  gap: "6px",
  padding: "48px 32px",
  textAlign: "center",
});
const title = css({ fontFamily: "display", fontSize: "1.4rem", color: "onSurface" });
const tagline = css({ fontSize: "0.9rem", color: "onSurfaceMuted" });

export function EmptyPanel(props: { section: SectionId }) {
  const entry = () => SectionRegistry[props.section];
  return (
    <div class={box}>
      <h2 class={title}>{entry().label}</h2>
      <p class={tagline}>{entry().tagline}</p>
    </div>
  );
}
