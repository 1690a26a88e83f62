// The keyboard-first launcher over the workspace: filter the commands, move with the arrows, run
// with Enter. The field keeps the focus; the selected row is its active descendant.
import Search from "lucide-solid/icons/search";
import { createEffect, createMemo, createSignal, For, Index, on, Show } from "solid-js";
import { Dynamic } from "solid-js/web";
import { css } from "../../../styled-system/css";
import { backdropDismiss } from "../../ui/backdropDismiss";
import { useFocusScope } from "../../ui/focusScope";
import { shortcutParts } from "../keybinds/keybindRegistry";
import { useWorkspace } from "../workspace/useWorkspace";
import { highlightRuns, paletteResults, recents, runPaletteCommand, type PaletteItem } from "./paletteCommands";
import { closePalette } from "./paletteState";

const keyframes = `
@keyframes cmdkBackdrop { from { opacity: 0 } to { opacity: 1 } }
@keyframes cmdkIn {
  0% { opacity: 0; transform: translateY(-48px) scale(0.9); filter: blur(10px) }
  55% { opacity: 1; filter: blur(0) }
  100% { opacity: 1; transform: none; filter: blur(0) }
}
@keyframes cmdkRow { from { opacity: 0; transform: translateY(13px) } to { opacity: 1; transform: none } }
`;

const hairline = "1px solid color-mix(in oklab, token(colors.border) 55%, transparent)";

const backdrop = css({
  position: "fixed",
  inset: 0,
  zIndex: 110,
  display: "flex",
  justifyContent: "center",
  alignItems: "flex-start",
  paddingTop: "11vh",
  background: "scrim",
  backdropFilter: "blur(6px)",
  animation: "cmdkBackdrop 0.16s ease",
});
const dialog = css({
  display: "flex",
  flexDirection: "column",
  width: "min(544px, 90vw)",
  maxHeight: "52vh",
  borderRadius: "14px",
  overflow: "hidden",
  background: "consoleBg",
  backdropFilter: "blur(40px) saturate(1.4)",
  border: "1px solid color-mix(in oklab, white 10%, token(colors.border))",
  boxShadow:
    "0 28px 80px -24px rgba(0, 0, 0, 0.82), 0 0 40px -18px color-mix(in oklab, token(colors.accent) 34%, transparent)",
  transformOrigin: "top center",
  animation: "cmdkIn 0.36s cubic-bezier(0.34, 1.7, 0.5, 1)",
});
const searchRow = css({
  display: "flex",
  alignItems: "center",
  gap: "11px",
  padding: "12px 15px",
  borderBottom: hairline,
  color: "onSurfaceMuted",
});
const field = css({
  flex: 1,
  minWidth: 0,
  background: "transparent",
  border: "none",
  outline: "none",
  fontFamily: "ui",
  fontSize: "0.95rem",
  color: "onSurface",
  _placeholder: { color: "onSurfaceSubtle" },
});
const list = css({ overflowY: "auto", padding: "6px" });
const groupHeader = css({
  fontSize: "0.62rem",
  fontWeight: 700,
  letterSpacing: "0.08em",
  textTransform: "uppercase",
  color: "onSurfaceSubtle",
  padding: "8px 11px 3px",
});
const row = css.raw({
  display: "flex",
  alignItems: "center",
  gap: "11px",
  padding: "7px 11px",
  borderRadius: "9px",
  cursor: "pointer",
  color: "onSurfaceMuted",
  "&[aria-selected=true]": {
    background: "color-mix(in oklab, token(colors.accent) 16%, transparent)",
    color: "onSurface",
  },
});
const entering = css.raw({ animation: "cmdkRow 0.3s cubic-bezier(0.22, 1, 0.36, 1) backwards" });
const label = css({ flex: 1, fontSize: "0.875rem", color: "onSurface" });
const matched = css({ color: "accent", fontWeight: 700 });
const chips = css({ display: "flex", gap: "3px" });
const chip = css({
  fontFamily: "ui-monospace, monospace",
  fontSize: "0.62rem",
  minWidth: "16px",
  textAlign: "center",
  padding: "2px 4px",
  borderRadius: "4px",
  color: "onSurfaceMuted",
  background: "overlay.8",
  border: "1px solid token(colors.border)",
});
const empty = css({ padding: "40px 20px", textAlign: "center", fontSize: "0.9rem", color: "onSurfaceMuted" });
const footer = css({
  display: "flex",
  alignItems: "center",
  gap: "14px",
  padding: "7px 14px",
  borderTop: hairline,
  fontSize: "0.7rem",
  color: "onSurfaceSubtle",
});
const hint = css({ display: "inline-flex", alignItems: "center", gap: "3px" });

function Chips(props: { parts: readonly string[] }) {
  return (
    <span class={chips}>
      <For each={props.parts}>{(part) => <kbd class={chip}>{part}</kbd>}</For>
    </span>
  );
}

const chipsOf = (item: PaletteItem) => (item.command.shortcutId ? shortcutParts(item.command.shortcutId) : undefined);

// A command can be listed twice (under "Recent" and under its group); the position keeps the ids
// of its two rows apart while the first keeps the plain "cmd-" + id.
function rowId(item: PaletteItem, position: number, flat: readonly PaletteItem[]): string {
  const first = flat.findIndex((other) => other.command.id === item.command.id);
  return first === position ? `cmd-${item.command.id}` : `cmd-${item.command.id}-${position}`;
}

export default function CommandPalette() {
  const workspace = useWorkspace();
  const [query, setQuery] = createSignal("");
  const [selection, setSelection] = createSignal(0);
  const results = createMemo(() => paletteResults(query(), recents()));
  const ids = createMemo(() => results().flat.map((item, position, flat) => rowId(item, position, flat)));
  const dismiss = backdropDismiss(closePalette);
  let input!: HTMLInputElement;
  let listElement!: HTMLDivElement;
  let box: HTMLDivElement | undefined;
  useFocusScope(() => box, { onEscape: closePalette, initial: () => input });

  createEffect(
    on([selection, results], () => {
      listElement.querySelector(`[data-position="${selection()}"]`)?.scrollIntoView({ block: "nearest" });
    }),
  );

  const onKeyDown = (event: KeyboardEvent) => {
    const count = results().flat.length;
    if (event.key === "ArrowDown" || event.key === "ArrowUp") {
      event.preventDefault();
      if (count === 0) return setSelection(0);
      const step = event.key === "ArrowDown" ? 1 : -1;
      setSelection((selection() + step + count) % count);
    } else if (event.key === "Enter") {
      event.preventDefault();
      const item = results().flat[selection()];
      if (item) runPaletteCommand(item.command, workspace);
    } else if ((event.ctrlKey || event.metaKey) && event.code === "KeyK") {
      event.preventDefault();
      closePalette();
    }
  };

  // Positions of each group's first row in the flat list.
  const offsets = createMemo(() => {
    let offset = 0;
    return results().groups.map((group) => {
      const start = offset;
      offset += group.items.length;
      return start;
    });
  });

  return (
    <div class={backdrop} onPointerDown={dismiss.onPointerDown} onClick={dismiss.onClick}>
      <style>{keyframes}</style>
      <div ref={box} class={dialog} role="dialog" aria-modal="true" aria-label="Command palette">
        <div class={searchRow}>
          <Search size={18} />
          <input
            ref={input}
            class={field}
            placeholder="Search or jump to…"
            role="combobox"
            aria-expanded="true"
            aria-controls="cmdk-list"
            aria-activedescendant={ids()[selection()]}
            autocomplete="off"
            spellcheck={false}
            value={query()}
            onInput={(event) => {
              setQuery(event.currentTarget.value);
              setSelection(0);
            }}
            onKeyDown={onKeyDown}
          />
        </div>
        <div id="cmdk-list" role="listbox" class={list} ref={listElement}>
          <Show when={results().flat.length > 0} fallback={<div class={empty}>No matches. Try another search.</div>}>
            <Index each={results().groups}>
              {(group, groupIndex) => (
                <div role="group" aria-label={group().name}>
                  <div class={groupHeader}>{group().name}</div>
                  <Index each={group().items}>
                    {(item, index) => {
                      const position = () => offsets()[groupIndex]! + index;
                      return (
                        <div
                          role="option"
                          id={ids()[position()]}
                          data-position={position()}
                          aria-selected={selection() === position()}
                          class={css(row, query() === "" && entering)}
                          style={query() === "" ? { "animation-delay": `${position() * 0.045}s` } : undefined}
                          onPointerMove={() => setSelection(position())}
                          onClick={() => runPaletteCommand(item().command, workspace)}
                        >
                          <Show when={item().command.icon}>{(icon) => <Dynamic component={icon()} size={16} />}</Show>
                          <span class={label}>
                            <For each={highlightRuns(item().command.label, item().positions)}>
                              {(run) => <span class={run.matched ? matched : undefined}>{run.text}</span>}
                            </For>
                          </span>
                          <Show when={chipsOf(item())}>{(parts) => <Chips parts={parts()} />}</Show>
                        </div>
                      );
                    }}
                  </Index>
                </div>
              )}
            </Index>
          </Show>
        </div>
        <div class={footer}>
          <span class={hint}>
            <Chips parts={["↑", "↓"]} /> navigate
          </span>
          <span class={hint}>
            <Chips parts={["↵"]} /> open
          </span>
          <span class={hint}>
            <Chips parts={["esc"]} /> close
          </span>
        </div>
      </div>
    </div>
  );
}
