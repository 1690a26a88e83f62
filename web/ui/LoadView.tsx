// The one view of a load state: its loading line, its failure with "Try again", its empty text,
// or the content. The box's placement is the screen's own (`class`); the texts are the screen's.
import { Match, Switch, type Accessor, type JSX } from "solid-js";
import { m } from "../i18n";
import { button } from "./button";
import type { Load } from "./load";

type Role = JSX.HTMLAttributes<HTMLElement>["role"];

const retryButton = button();

/** A failure's text, an optional detail under it, and "Try again". */
export function Failed(props: {
  class?: string;
  text: string;
  detail?: JSX.Element;
  retry: () => void;
  role?: Role;
  buttonClass?: string;
}) {
  return (
    <div class={props.class} role={props.role}>
      <p>{props.text}</p>
      {props.detail}
      <button type="button" class={props.buttonClass ?? retryButton} onClick={() => props.retry()}>
        {m.progress.tryAgain()}
      </button>
    </div>
  );
}

export function LoadView<T>(props: {
  load: Load<T>;
  class?: string;
  loading: string;
  failed: string;
  retry: () => void;
  /** Shown for a ready value that `isEmpty` finds empty. */
  empty?: string;
  isEmpty?: (value: T) => boolean;
  /** Shown under the failure's text when the load carries one. */
  detail?: (text: string) => JSX.Element;
  loadingRole?: Role;
  failedRole?: Role;
  children: (value: Accessor<T>) => JSX.Element;
}): JSX.Element {
  const ready = () => (props.load.state === "ready" ? { value: props.load.value } : undefined);
  const empty = () => {
    const shown = ready();
    return shown !== undefined && props.empty !== undefined && (props.isEmpty?.(shown.value) ?? false);
  };
  return (
    <Switch>
      <Match when={props.load.state === "loading"}>
        <p class={props.class} role={props.loadingRole}>
          {props.loading}
        </p>
      </Match>
      <Match when={props.load.state === "failed" && props.load}>
        {(failed) => (
          <Failed
            class={props.class}
            role={props.failedRole}
            text={props.failed}
            detail={failed().text !== undefined && props.detail ? props.detail(failed().text!) : undefined}
            retry={props.retry}
          />
        )}
      </Match>
      <Match when={empty()}>
        <p class={props.class}>{props.empty}</p>
      </Match>
      <Match when={ready()}>{(shown) => props.children(() => shown().value)}</Match>
    </Switch>
  );
}
