// The three building blocks of every settings page.
import { Show, type JSX } from "solid-js";
import { css } from "../../../styled-system/css";

const page = css({ display: "flex", flexDirection: "column", maxWidth: "680px" });
const pageTitle = css({
  textAlign: "left",
  fontFamily: "body",
  fontSize: "1.6rem",
  fontWeight: 800,
  letterSpacing: "-0.01em",
  color: "onSurface",
  marginBottom: "20px",
});
const section = css({ display: "flex", flexDirection: "column", marginBottom: "36px", _last: { marginBottom: 0 } });
const caption = css({
  fontSize: "0.72rem",
  fontWeight: 700,
  letterSpacing: "0.08em",
  textTransform: "uppercase",
  color: "onSurfaceSubtle",
  marginBottom: "4px",
});
const row = css.raw({
  display: "flex",
  alignItems: "center",
  justifyContent: "space-between",
  gap: "28px",
  paddingBlock: "17px",
  borderBottom: "1px solid color-mix(in oklab, token(colors.border) 55%, transparent)",
  _last: { borderBottom: "none" },
});
const stackedRow = css.raw({ flexDirection: "column", alignItems: "stretch", gap: "14px" });
const text = css({ display: "flex", flexDirection: "column", gap: "3px" });
const label = css({ fontSize: "0.95rem", fontWeight: 600, color: "onSurface" });
const description = css({ fontSize: "0.82rem", lineHeight: 1.45, color: "onSurfaceMuted" });
const control = css({ flexShrink: 0 });

export function SettingsPage(props: { title: string; children: JSX.Element }) {
  return (
    <div class={page}>
      <h1 class={pageTitle}>{props.title}</h1>
      {props.children}
    </div>
  );
}

export function SettingsSection(props: { title?: string; children: JSX.Element }) {
  return (
    <section class={section}>
      <Show when={props.title}>
        <div class={caption}>{props.title}</div>
      </Show>
      {props.children}
    </section>
  );
}

export function SettingsRow(props: { label: string; description?: string; stacked?: boolean; children: JSX.Element }) {
  return (
    <div class={css(row, props.stacked && stackedRow)}>
      <div class={text}>
        <span class={label}>{props.label}</span>
        <Show when={props.description}>
          <span class={description}>{props.description}</span>
        </Show>
      </div>
      <div class={control}>{props.children}</div>
    </div>
  );
}
