// "Your games": a game search and an ordered choice of favourite games.
import { For, Match, Show, Switch } from "solid-js";
import { css, cva } from "../../../../styled-system/css";
import { serviceText } from "../../../ui/serviceText";
import { m } from "../../../i18n";
import type { GameSummary } from "../../../sdk";
import { Modal, ModalFooter, ModalHeader, modalBody, modalButton, modalInput } from "../../../ui/Modal";
import { Cover } from "../cards/Cover";
import { MAX_PICKS, createGamesChoice, type ProfileEditApi } from "./profileEditing";

const sizes = { maxWidth: 560, maxHeightPercent: 80, chipCover: 20 };

const styles = {
  chips: css({ display: "flex", flexWrap: "wrap", gap: "7px", padding: "0 22px 14px" }),
  chip: css({
    display: "inline-flex",
    maxWidth: "100%",
    alignItems: "center",
    gap: "6px",
    padding: "4px 10px 4px 4px",
    borderRadius: "999px",
    border: "1px solid token(colors.accent)",
    background: "accentContainer",
    color: "onAccentContainer",
    fontSize: "0.82rem",
    fontWeight: 600,
    cursor: "pointer",
  }),
  chipCover: css({ flexShrink: 0, borderRadius: "50%", objectFit: "cover" }),
  message: css({ margin: 0, padding: "18px 0", fontSize: "0.85rem", color: "onSurfaceMuted", textAlign: "center" }),
  grid: css({ display: "grid", gridTemplateColumns: "repeat(auto-fill, minmax(112px, 1fr))", gap: "10px" }),
  check: css({
    position: "absolute",
    top: "6px",
    right: "6px",
    width: "22px",
    height: "22px",
    borderRadius: "50%",
    display: "grid",
    placeItems: "center",
    background: "accent",
    color: "onAccent",
    fontSize: "0.75rem",
    fontWeight: 800,
  }),
  pill: css({
    position: "absolute",
    bottom: "6px",
    left: "6px",
    padding: "1px 7px",
    borderRadius: "999px",
    background: "rgba(0, 0, 0, 0.68)",
    color: "white",
    fontSize: "0.7rem",
    fontWeight: 700,
  }),
  danger: css({ color: "danger" }),
  muted: css({ color: "onSurfaceMuted" }),
};

const tile = cva({
  base: {
    position: "relative",
    padding: 0,
    border: "none",
    borderRadius: "9px",
    overflow: "hidden",
    background: "none",
    cursor: "pointer",
    transition: "transform 120ms, filter 120ms",
    _hover: { transform: "scale(1.03)" },
  },
  variants: { picked: { true: {}, false: { filter: "brightness(0.45) saturate(0.6)" } } },
});

export interface FavoriteGamesDialogProps {
  favoriteGames: readonly GameSummary[];
  api: ProfileEditApi;
  onClose: () => void;
  onSaved: (answer: unknown) => void;
}

export function FavoriteGamesDialog(props: FavoriteGamesDialogProps) {
  const choice = createGamesChoice(props.favoriteGames, props.api);
  const found = () => {
    const results = choice.results();
    return results.state === "ready" ? results.value : null;
  };
  const save = async () => {
    const saved = await choice.save();
    if (saved) {
      props.onSaved(saved.answer);
      props.onClose();
    }
  };

  return (
    <Modal
      label={m.profile.gamesTitle()}
      onClose={props.onClose}
      maxWidth={sizes.maxWidth}
      maxHeightPercent={sizes.maxHeightPercent}
    >
      <ModalHeader title={m.profile.gamesTitle()} subtitle={m.profile.gamesHint()}>
        <input
          class={modalInput}
          type="search"
          placeholder={m.profile.searchGames()}
          value={choice.searchText()}
          onInput={(event) => choice.inputSearch(event.currentTarget.value)}
        />
      </ModalHeader>
      <Show when={choice.picks().length > 0}>
        <div class={styles.chips}>
          <For each={choice.picks()}>
            {(game, index) => (
              <button
                type="button"
                class={styles.chip}
                title={m.profile.removeGame({ name: game.name })}
                onClick={() => choice.toggle(game)}
              >
                <Show when={game.coverUrl}>
                  {(src) => (
                    <img
                      class={styles.chipCover}
                      src={src()}
                      alt=""
                      style={{ width: `${sizes.chipCover}px`, height: `${sizes.chipCover}px` }}
                    />
                  )}
                </Show>
                <span class={serviceText.line}>{`${index() + 1}. ${game.name}`}</span>
                <span aria-hidden="true">×</span>
              </button>
            )}
          </For>
        </div>
      </Show>
      <div class={modalBody}>
        <Switch>
          <Match when={choice.results().state === "hint"}>
            <p class={styles.message}>{m.profile.searchHint()}</p>
          </Match>
          <Match when={choice.results().state === "failed"}>
            <p class={styles.message}>{m.profile.gamesLoadFailed()}</p>
          </Match>
          <Match when={choice.results().state === "loading"}>
            <p class={styles.message}>{m.progress.loading()}</p>
          </Match>
          <Match when={found()}>
            {(games) => (
              <Show
                when={games().length > 0}
                fallback={<p class={styles.message}>{m.profile.searchEmpty({ query: choice.query() })}</p>}
              >
                <div class={styles.grid} data-game-results>
                  <For each={games()}>
                    {(game) => (
                      <button
                        type="button"
                        class={tile({ picked: choice.position(game.igdbId) > 0 })}
                        title={game.name}
                        aria-pressed={choice.position(game.igdbId) > 0}
                        onClick={() => choice.toggle(game)}
                      >
                        <Cover src={game.coverUrl} name={game.name} />
                        <Show when={choice.position(game.igdbId)}>
                          {(position) => (
                            <>
                              <span class={styles.check} aria-hidden="true">
                                ✓
                              </span>
                              <span class={styles.pill}>{position()}</span>
                            </>
                          )}
                        </Show>
                      </button>
                    )}
                  </For>
                </div>
              </Show>
            )}
          </Match>
        </Switch>
      </div>
      <ModalFooter
        note={
          choice.failed() ? (
            <span class={styles.danger}>{m.profile.gamesSaveFailed()}</span>
          ) : (
            <span class={styles.muted}>{m.profile.gamesPicked({ picked: choice.picks().length, max: MAX_PICKS })}</span>
          )
        }
      >
        <button type="button" class={modalButton()} onClick={() => props.onClose()}>
          {m.profile.gamesCancel()}
        </button>
        <button
          type="button"
          class={modalButton({ kind: "primary" })}
          disabled={choice.saving()}
          onClick={() => void save()}
        >
          {choice.saving() ? m.profile.gamesSaving() : m.profile.gamesSave()}
        </button>
      </ModalFooter>
    </Modal>
  );
}
