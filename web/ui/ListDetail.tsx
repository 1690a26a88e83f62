// A list column beside the pane it opens, as the messages and circles sections show them. Where
// the panel is too narrow to read both side by side, one shows at a time: the list, then the pane
// with a way back. The pane stays mounted while hidden, so a thread keeps its drafts.
import ChevronLeft from "lucide-solid/icons/chevron-left";
import { createEffect, createSignal, on, onCleanup, onMount, Show, type JSX } from "solid-js";
import { css } from "../../styled-system/css";

/** The list column's width beside the pane. */
export const LIST_WIDTH = 340;
/** Below this panel width the list and the pane show one at a time (the pane keeps 360 px). */
export const SIDE_BY_SIDE_MIN_WIDTH = 700;

// Each state is one whole style, not a base with overrides: atomic classes that set the same
// property would win by style-sheet order, not by the order written.
const hidden = css({ display: "none" });

const styles = {
  root: css({ display: "flex", height: "100%", minHeight: 0, minWidth: 0 }),
  columnBeside: css({
    display: "flex",
    flexDirection: "column",
    minHeight: 0,
    flexShrink: 0,
    borderRight: "1px solid token(colors.border)",
  }),
  columnAlone: css({
    display: "flex",
    flexDirection: "column",
    minHeight: 0,
    flex: 1,
    minWidth: 0,
  }),
  pane: css({
    display: "flex",
    flexDirection: "column",
    minHeight: 0,
    flex: 1,
    minWidth: 0,
  }),
  back: css({
    display: "flex",
    alignItems: "center",
    gap: "4px",
    alignSelf: "flex-start",
    flexShrink: 0,
    margin: "8px 8px 0",
    padding: "6px 10px 6px 4px",
    borderRadius: "8px",
    border: "none",
    background: "transparent",
    color: "onSurfaceMuted",
    fontSize: "0.85rem",
    fontWeight: 600,
    cursor: "pointer",
    _hover: {
      color: "onSurface",
      background: "overlay.5",
    },
    _focusVisible: {
      outline: "2px solid token(colors.focus)",
      outlineOffset: "1px",
    },
  }),
};

export interface ListDetailProps {
  list: JSX.Element;
  pane: JSX.Element;
  /** Something was opened from the list: in a narrow panel the pane shows in the list's place. */
  paneOpen: boolean;
  onBack: () => void;
  /** The back button's text, naming the list it returns to. */
  backLabel: string;
  /** What belongs to neither side (dialogs). */
  children?: JSX.Element;
}

export function ListDetail(props: ListDetailProps) {
  let root!: HTMLDivElement;
  let backButton: HTMLButtonElement | undefined;
  // Wide until measured: the first frame draws as the panel's usual layout does.
  const [narrow, setNarrow] = createSignal(false);
  onMount(() => {
    const observer = new ResizeObserver(() =>
      setNarrow(root.clientWidth > 0 && root.clientWidth < SIDE_BY_SIDE_MIN_WIDTH),
    );
    observer.observe(root);
    onCleanup(() => observer.disconnect());
  });

  const paneAlone = () => narrow() && props.paneOpen;

  // Focus follows the switch, so a keyboard user is never left on a hidden element: into the pane
  // at its back button, and back to where it was in the list (the row the pane was opened from).
  let lastInList: HTMLElement | undefined;
  createEffect(
    on(paneAlone, (alone, before) => {
      if (before === undefined) return;
      if (alone) {
        const focused = document.activeElement;
        if (focused === document.body || focused === lastInList) backButton?.focus();
      } else if (narrow() && lastInList?.isConnected) {
        lastInList.focus();
      }
    }),
  );

  return (
    <div class={styles.root} ref={root} data-narrow={narrow() ? "" : undefined}>
      <div
        onFocusIn={(event) => (lastInList = event.target as HTMLElement)}
        class={paneAlone() ? hidden : narrow() ? styles.columnAlone : styles.columnBeside}
        style={narrow() ? undefined : { width: `${LIST_WIDTH}px` }}
      >
        {props.list}
      </div>
      <div class={narrow() && !props.paneOpen ? hidden : styles.pane}>
        <Show when={paneAlone()}>
          <button type="button" class={styles.back} ref={backButton} onClick={() => props.onBack()} data-list-back>
            <ChevronLeft size={18} aria-hidden="true" />
            {props.backLabel}
          </button>
        </Show>
        {props.pane}
      </div>
      {props.children}
    </div>
  );
}
