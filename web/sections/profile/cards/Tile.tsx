// One labelled figure on a sunken tile, as the cards and the screens over the profile show them.
import { css } from "../../../../styled-system/css";

const styles = {
  tile: css({
    display: "flex",
    flexDirection: "column",
    gap: "2px",
    padding: "10px 12px",
    borderRadius: "10px",
    background: "surfaceSunken",
  }),
  label: css({ fontSize: "0.78rem", color: "onSurfaceMuted" }),
  value: css({ fontSize: "1.15rem", fontWeight: 700, color: "onSurface" }),
};

export const Tile = (props: { label: string; value: string | number }) => (
  <div class={styles.tile}>
    <span class={styles.label}>{props.label}</span>
    <span class={styles.value}>{props.value}</span>
  </div>
);
