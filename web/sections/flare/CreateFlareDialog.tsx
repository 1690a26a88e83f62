// Lights a flare: what the user is up to, the game, details, the squad size, how long it burns
// and whether a microphone is required.
import { For, Show } from "solid-js";
import { css, cva } from "../../../styled-system/css";
import { m } from "../../i18n";
import { LengthNote } from "../../ui/lengthLimit";
import { serviceText } from "../../ui/serviceText";
import { Modal, modalButton, modalInput, modalLabel } from "../../ui/Modal";
import {
  BURN_HOURS,
  createFlareForm,
  MAX_DETAILS,
  MAX_TITLE,
  SQUAD_SIZES,
  type FlareGame,
  type FlaresApi,
} from "./flaresStore";
import { GamePicture } from "./GamePicture";

const sizes = { maxWidth: 480, maxHeightPercent: 86 };

const styles = {
  header: css({ padding: "22px 22px 4px" }),
  title: css({ fontFamily: "display", fontSize: "1.2rem", fontWeight: 700 }),
  hint: css({ fontSize: "0.85rem", color: "onSurfaceMuted", marginTop: "4px" }),
  body: css({
    flex: 1,
    minHeight: 0,
    overflowY: "auto",
    padding: "14px 22px 8px",
    display: "flex",
    flexDirection: "column",
    gap: "16px",
  }),
  label: modalLabel,
  input: modalInput,
  row: css({ display: "flex", flexWrap: "wrap", gap: "8px" }),
  inline: css({ display: "flex", alignItems: "center", justifyContent: "space-between", gap: "12px" }),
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

const option = cva({
  base: {
    display: "inline-flex",
    maxWidth: "100%",
    alignItems: "center",
    gap: "6px",
    padding: "6px 12px",
    borderRadius: "999px",
    border: "1px solid token(colors.border)",
    fontSize: "0.85rem",
    fontWeight: 600,
    cursor: "pointer",
  },
  variants: {
    chosen: {
      true: { background: "overlay.16", color: "onSurface", borderColor: "feature.flare" },
      false: { background: "transparent", color: "onSurfaceMuted" },
    },
  },
});
// Light text is too faint on the flare orange.
const sendButton = css(modalButton.raw({ kind: "primary" }), { background: "feature.flare", color: "bg" });

export interface CreateFlareDialogProps {
  games: readonly FlareGame[];
  api: FlaresApi;
  onClose: () => void;
  onCreated: () => void;
}

export function CreateFlareDialog(props: CreateFlareDialogProps) {
  const form = createFlareForm({ api: props.api, onCreated: () => props.onCreated(), onClose: () => props.onClose() });
  const submit = () => void form.submit(m.flares.sendFailed());

  return (
    <Modal
      label={m.flares.composeTitle()}
      onClose={() => props.onClose()}
      maxWidth={sizes.maxWidth}
      maxHeightPercent={sizes.maxHeightPercent}
    >
      <div class={styles.header}>
        <h2 class={styles.title}>{m.flares.composeTitle()}</h2>
        <p class={styles.hint}>{m.flares.composeHint()}</p>
      </div>
      <div class={styles.body}>
        <div>
          <label class={styles.label} for="flare-title">
            {m.flares.titleLabel()}
          </label>
          <input
            id="flare-title"
            class={styles.input}
            placeholder={m.flares.titlePlaceholder()}
            aria-describedby="flare-title-limit"
            value={form.title()}
            onInput={(event) => form.setTitle(event.currentTarget.value)}
          />
          <LengthNote id="flare-title-limit" text={form.title()} max={MAX_TITLE} />
        </div>
        <div>
          <span class={styles.label}>{m.flares.game()}</span>
          <div class={styles.row}>
            <For each={props.games}>
              {(game) => (
                <button
                  type="button"
                  class={option({ chosen: form.gameId() === game.id })}
                  aria-pressed={form.gameId() === game.id}
                  onClick={() => form.setGameId(game.id)}
                >
                  <GamePicture game={game} />
                  <span class={serviceText.line}>{game.name}</span>
                </button>
              )}
            </For>
          </div>
        </div>
        <div>
          <label class={styles.label} for="flare-details">
            {m.flares.details()}
          </label>
          <input
            id="flare-details"
            class={styles.input}
            placeholder={m.flares.detailsPlaceholder()}
            aria-describedby="flare-details-limit"
            value={form.details()}
            onInput={(event) => form.setDetails(event.currentTarget.value)}
          />
          <LengthNote id="flare-details-limit" text={form.details()} max={MAX_DETAILS} />
        </div>
        <div>
          <span class={styles.label}>{m.flares.squadSize()}</span>
          <div class={styles.row}>
            <For each={SQUAD_SIZES}>
              {(size) => (
                <button
                  type="button"
                  class={option({ chosen: form.squadSize() === size })}
                  aria-pressed={form.squadSize() === size}
                  onClick={() => form.setSquadSize(size)}
                >
                  {String(size)}
                </button>
              )}
            </For>
          </div>
        </div>
        <div>
          <span class={styles.label}>{m.flares.burnsFor()}</span>
          <div class={styles.row}>
            <For each={BURN_HOURS}>
              {(hours) => (
                <button
                  type="button"
                  class={option({ chosen: form.burnHours() === hours })}
                  aria-pressed={form.burnHours() === hours}
                  onClick={() => form.setBurnHours(hours)}
                >
                  {m.flares.hours({ hours })}
                </button>
              )}
            </For>
          </div>
        </div>
        <div class={styles.inline}>
          <span class={styles.label}>{m.home.micRequired()}</span>
          <button
            type="button"
            class={option({ chosen: form.requiresMic() })}
            aria-pressed={form.requiresMic()}
            onClick={() => form.setRequiresMic((on) => !on)}
          >
            {form.requiresMic() ? m.flares.required() : m.flares.optional()}
          </button>
        </div>
      </div>
      <div class={styles.footer}>
        <Show when={form.error()} fallback={<span class={styles.spacer} />}>
          {(text) => <span class={styles.error}>{text()}</span>}
        </Show>
        <button type="button" class={modalButton()} onClick={() => props.onClose()}>
          {m.circles.cancel()}
        </button>
        <button type="button" class={sendButton} disabled={!form.canSend()} onClick={submit}>
          {form.submitting() ? m.flares.sending() : m.flares.send()}
        </button>
      </div>
    </Modal>
  );
}
