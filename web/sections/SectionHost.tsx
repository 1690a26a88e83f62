// Shows a section's content in a panel: loaded on demand, with its loading state, and with an
// error box that keeps a failing section inside its own panel.
import { createResource, ErrorBoundary, Show, Suspense, type Component, type JSX } from "solid-js";
import { Dynamic } from "solid-js/web";
import { css } from "../../styled-system/css";
import { m } from "../i18n";
import type { SectionId, SectionProps } from "../shell/sectionIds";
import { Failed } from "../ui/LoadView";
import { SectionRegistry } from "./registry";

const loaded = new Map<SectionId, Promise<Component<SectionProps>>>();

/** The section's content component, loaded once; a failed load is tried again next time. */
function loadSection(section: SectionId): Promise<Component<SectionProps>> {
  let pending = loaded.get(section);
  if (!pending) {
    pending = SectionRegistry[section].load().then((module) => module.default);
    pending.catch(() => loaded.delete(section));
    loaded.set(section, pending);
  }
  return pending;
}

const box = css({
  minHeight: "100%",
  display: "flex",
  flexDirection: "column",
  alignItems: "center",
  justifyContent: "center",
  gap: "10px",
  padding: "48px 32px",
  textAlign: "center",
  color: "onSurfaceMuted",
  fontSize: "0.9rem",
});
const retry = css({
  padding: "8px 16px",
  borderRadius: "8px",
  border: "none",
  fontSize: "0.85rem",
  color: "onSurface",
  background: "overlay.8",
  cursor: "pointer",
  _hover: { background: "overlay.14" },
});

function Content(props: SectionProps) {
  const [content] = createResource(() => props.section, loadSection);
  return (
    <Show when={content()}>
      {(component) => <Dynamic component={component()} section={props.section} instanceId={props.instanceId} />}
    </Show>
  );
}

function SectionFailed(props: { error: unknown; retry: () => void }): JSX.Element {
  console.error("section failed to render", props.error);
  return <Failed class={box} text={m.sectionHost.failed()} retry={props.retry} buttonClass={retry} />;
}

export function SectionHost(props: SectionProps) {
  return (
    <ErrorBoundary fallback={(error, reset) => <SectionFailed error={error} retry={reset} />}>
      <Suspense fallback={<div class={box}>{m.sectionHost.loading()}</div>}>
        <Content section={props.section} instanceId={props.instanceId} />
      </Suspense>
    </ErrorBoundary>
  );
}
