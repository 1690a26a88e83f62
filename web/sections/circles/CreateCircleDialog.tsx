// Starts a circle: a name, an emoji, a colour and the friends to bring in.
import { createSignal, For, Show } from "solid-js";
import { css, cva } from "../../../styled-system/css";
import { serviceText } from "../../ui/serviceText";
import { m } from "../../i18n";
import type { Circle, PublicUser } from "../../sdk";
import type { CreateCircleVariables } from "../../sdk/graphql/documents";
import { Avatar } from "../../ui/Avatar";
import { initialOf } from "../../ui/chat";
import { LengthNote, overLimit } from "../../ui/lengthLimit";
import { Modal, modalButton, modalInput, modalLabel } from "../../ui/Modal";
import { DEFAULT_CIRCLE_COLOR } from "./CircleBadge";
import { failureText } from "../../ui/failureText";

export const CIRCLE_EMOJI = ["🎮", "🔥", "⚡", "🏆", "🎯", "👾", "🚀", "🛡️", "💀", "🌌"];
export const CIRCLE_COLORS = [DEFAULT_CIRCLE_COLOR, "#ff5c7c", "#00d18f", "#ffb02e", "#3ea6ff", "#ff7a45"];
const MAX_NAME = 50;
const sizes = { maxWidth: 460, maxHeightPercent: 86, emoji: 38, swatch: 30, chipAvatar: 24 };

const styles = {
  body: css({ overflowY: "auto", padding: "22px 22px 8px", display: "flex", flexDirection: "column", gap: "16px" }),
  title: css({ fontFamily: "display", fontSize: "1.2rem", fontWeight: 700 }),
  hint: css({ fontSize: "0.85rem", color: "onSurfaceMuted", marginTop: "4px" }),
  label: modalLabel,
  input: modalInput,
  row: css({ display: "flex", flexWrap: "wrap", gap: "8px" }),
  swatch: css({ borderRadius: "50%", border: "none", cursor: "pointer" }),
  empty: css({ fontSize: "0.85rem", color: "onSurfaceMuted" }),
  footer: css({
    display: "flex",
    alignItems: "center",
    gap: "8px",
    padding: "14px 22px 18px",
    borderTop: "1px solid token(colors.border)",
  }),
  error: css({ flex: 1, fontSize: "0.8rem", color: "danger" }),
  spacer: css({ flex: 1 }),
};

const emojiButton = cva({
  base: {
    borderRadius: "10px",
    border: "1px solid token(colors.border)",
    background: "transparent",
    fontSize: "1.1rem",
    cursor: "pointer",
  },
  variants: { chosen: { true: { background: "overlay.14", borderColor: "accent" }, false: {} } },
});
const chip = cva({
  base: {
    display: "inline-flex",
    alignItems: "center",
    gap: "6px",
    maxWidth: "100%",
    padding: "4px 10px 4px 4px",
    borderRadius: "999px",
    border: "1px solid token(colors.border)",
    background: "transparent",
    color: "onSurface",
    fontSize: "0.82rem",
    cursor: "pointer",
  },
  variants: {
    chosen: { true: { background: "accentContainer", color: "onAccentContainer", borderColor: "accent" }, false: {} },
  },
});

export interface CreateCircleDialogProps {
  friends: readonly PublicUser[];
  create: (variables: CreateCircleVariables) => Promise<Circle>;
  onClose: () => void;
  onCreated: (circle: Circle) => void;
}

export function CreateCircleDialog(props: CreateCircleDialogProps) {
  const [name, setName] = createSignal("");
  const [emoji, setEmoji] = createSignal(CIRCLE_EMOJI[0]!);
  const [color, setColor] = createSignal(CIRCLE_COLORS[0]!);
  const [chosen, setChosen] = createSignal<string[]>([]);
  const [creating, setCreating] = createSignal(false);
  const [error, setError] = createSignal<string>();

  const toggle = (id: string) => setChosen((ids) => (ids.includes(id) ? ids.filter((x) => x !== id) : [...ids, id]));
  const canCreate = () => name().trim().length > 0 && !overLimit(name(), MAX_NAME) && !creating();

  const create = async () => {
    if (!canCreate()) return;
    setCreating(true);
    setError(undefined);
    try {
      const circle = await props.create({ name: name().trim(), emoji: emoji(), color: color(), memberIds: chosen() });
      props.onCreated(circle);
    } catch (failure) {
      console.error("creating the circle failed", failure);
      setError(failureText(failure, m.circles.createFailed()));
      setCreating(false);
    }
  };

  return (
    <Modal
      label={m.circles.createTitle()}
      onClose={props.onClose}
      maxWidth={sizes.maxWidth}
      maxHeightPercent={sizes.maxHeightPercent}
    >
      <form
        class={css({ display: "flex", flexDirection: "column", minHeight: 0 })}
        onSubmit={(event) => {
          event.preventDefault();
          void create();
        }}
      >
        <div class={styles.body}>
          <div>
            <h2 class={styles.title}>{m.circles.createTitle()}</h2>
            <p class={styles.hint}>{m.circles.createHint()}</p>
          </div>
          <label>
            <span class={styles.label}>{m.circles.name()}</span>
            <input
              class={styles.input}
              type="text"
              name="circle-name"
              placeholder={m.circles.namePlaceholder()}
              aria-describedby="circle-name-limit"
              value={name()}
              onInput={(event) => setName(event.currentTarget.value)}
            />
            <LengthNote id="circle-name-limit" text={name()} max={MAX_NAME} />
          </label>
          <div>
            <span class={styles.label}>{m.circles.emoji()}</span>
            <div class={styles.row}>
              <For each={CIRCLE_EMOJI}>
                {(option) => (
                  <button
                    type="button"
                    class={emojiButton({ chosen: option === emoji() })}
                    aria-pressed={option === emoji()}
                    style={{ width: `${sizes.emoji}px`, height: `${sizes.emoji}px` }}
                    onClick={() => setEmoji(option)}
                  >
                    {option}
                  </button>
                )}
              </For>
            </div>
          </div>
          <div>
            <span class={styles.label}>{m.circles.color()}</span>
            <div class={styles.row}>
              <For each={CIRCLE_COLORS}>
                {(option) => (
                  <button
                    type="button"
                    class={styles.swatch}
                    aria-label={option}
                    aria-pressed={option === color()}
                    style={{
                      width: `${sizes.swatch}px`,
                      height: `${sizes.swatch}px`,
                      background: option,
                      outline: option === color() ? "3px solid var(--colors-focus)" : "none",
                      "outline-offset": "2px",
                    }}
                    onClick={() => setColor(option)}
                  />
                )}
              </For>
            </div>
          </div>
          <div>
            <span class={styles.label}>{m.circles.yourPeople()}</span>
            <Show when={props.friends.length > 0} fallback={<p class={styles.empty}>{m.circles.noFriends()}</p>}>
              <div class={styles.row}>
                <For each={props.friends}>
                  {(friend) => (
                    <button
                      type="button"
                      class={chip({ chosen: chosen().includes(friend.id) })}
                      aria-pressed={chosen().includes(friend.id)}
                      data-friend-id={friend.id}
                      onClick={() => toggle(friend.id)}
                    >
                      <Avatar
                        label={initialOf(friend.displayName)}
                        src={friend.avatarUrl ?? undefined}
                        size={sizes.chipAvatar}
                      />
                      <span class={serviceText.line}>{friend.displayName}</span>
                    </button>
                  )}
                </For>
              </div>
            </Show>
          </div>
        </div>
        <div class={styles.footer}>
          <Show when={error()} fallback={<span class={styles.spacer} />}>
            {(text) => (
              <span class={styles.error} role="alert">
                {text()}
              </span>
            )}
          </Show>
          <button type="button" class={modalButton()} onClick={() => props.onClose()}>
            {m.circles.cancel()}
          </button>
          <button type="submit" class={modalButton({ kind: "primary" })} disabled={!canCreate()}>
            {creating() ? m.circles.creating() : m.circles.create()}
          </button>
        </div>
      </form>
    </Modal>
  );
}
