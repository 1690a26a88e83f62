// The "Profile" tab: cards summarising the loaded profile's gaming record.
import { createSignal, For, Show, type JSX } from "solid-js";
import { css } from "../../../../styled-system/css";
import { currentLocale, m } from "../../../i18n";
import type { Profile } from "../../../sdk";
import { button } from "../../../ui/button";
import {
  career,
  currentlyPlaying,
  gameProfilesOf,
  gameStats,
  monthText,
  playtimeChosen,
  playtimeText,
  xpBarPercent,
  type StatKey,
} from "./cardModel";

const styles = {
  columns: css({
    display: "grid",
    gridTemplateColumns: "repeat(auto-fill, minmax(300px, 1fr))",
    alignItems: "start",
    gap: "16px",
    padding: "20px 32px 32px",
  }),
  column: css({ display: "flex", flexDirection: "column", gap: "16px" }),
  card: css({
    display: "flex",
    flexDirection: "column",
    gap: "14px",
    padding: "18px",
    borderRadius: "14px",
    background: "surface",
  }),
  title: css({ fontSize: "1rem", fontWeight: 600, color: "onSurface", margin: 0 }),
  foot: css({
    alignSelf: "flex-end",
    background: "none",
    border: "none",
    fontSize: "0.8rem",
    color: "onSurfaceMuted",
    cursor: "pointer",
    _hover: { color: "onSurface" },
  }),
  empty: css({
    fontSize: "0.85rem",
    color: "onSurfaceMuted",
    lineHeight: 1.45,
    display: "flex",
    flexDirection: "column",
    alignItems: "flex-start",
    gap: "10px",
  }),
  action: css(button.raw(), { borderRadius: "9px", padding: "7px 12px", fontSize: "0.8rem" }),
  tiles: css({ display: "grid", gridTemplateColumns: "1fr 1fr", gap: "10px" }),
  tile: css({
    display: "flex",
    flexDirection: "column",
    gap: "2px",
    padding: "10px 12px",
    borderRadius: "10px",
    background: "surfaceSunken",
  }),
  tileLabel: css({ fontSize: "0.78rem", color: "onSurfaceMuted" }),
  tileValue: css({ fontSize: "1.15rem", fontWeight: 700, color: "onSurface" }),
  grid3: css({ display: "grid", gridTemplateColumns: "repeat(3, 1fr)", gap: "10px" }),
  cover: css({
    width: "100%",
    aspectRatio: "3 / 4",
    objectFit: "cover",
    borderRadius: "8px",
    background: "surfaceSunken",
    display: "grid",
    placeItems: "center",
    textAlign: "center",
    fontSize: "0.75rem",
    color: "onSurfaceMuted",
    overflow: "hidden",
  }),
  gameButton: css({
    position: "relative",
    padding: 0,
    border: "none",
    background: "none",
    cursor: "pointer",
    transition: "transform 120ms",
    _hover: { transform: "scale(1.03)" },
  }),
  rankBadge: css({
    position: "absolute",
    left: "5px",
    right: "5px",
    bottom: "5px",
    padding: "2px 4px",
    borderRadius: "6px",
    fontSize: "0.68rem",
    fontWeight: 700,
    color: "white",
    background: "rgba(0, 0, 0, 0.68)",
    whiteSpace: "nowrap",
    overflow: "hidden",
    textOverflow: "ellipsis",
  }),
  playing: css({ display: "flex", gap: "14px", alignItems: "flex-start" }),
  playingCover: css({
    width: "86px",
    height: "112px",
    borderRadius: "8px",
    objectFit: "cover",
    background: "surfaceSunken",
    flexShrink: 0,
  }),
  playingText: css({
    display: "flex",
    flexDirection: "column",
    gap: "4px",
    fontSize: "0.82rem",
    color: "onSurfaceMuted",
    alignItems: "flex-start",
  }),
  gameName: css({ fontSize: "1rem", fontWeight: 700, color: "onSurface" }),
  chips: css({ display: "flex", flexWrap: "wrap", gap: "8px" }),
  chip: css({
    padding: "5px 10px",
    borderRadius: "999px",
    border: "none",
    fontSize: "0.78rem",
    fontWeight: 600,
    background: "surfaceSunken",
    color: "onSurfaceMuted",
    cursor: "pointer",
    display: "inline-flex",
    alignItems: "center",
    gap: "6px",
    "&[aria-pressed=true], &[data-on]": { background: "accentContainer", color: "accent", fontWeight: 700 },
  }),
  bar: css({ height: "7px", borderRadius: "4px", background: "overlay.10", overflow: "hidden" }),
  barFill: css({ height: "100%", background: "onSurface", transition: "width 400ms" }),
  levelRow: css({ display: "flex", gap: "14px", alignItems: "center" }),
  accounts: css({ display: "grid", gridTemplateColumns: "1fr 1fr", gap: "10px" }),
  account: css({
    display: "flex",
    alignItems: "center",
    gap: "8px",
    minWidth: 0,
    fontSize: "0.85rem",
    color: "onSurface",
    "& > span:last-child": { overflow: "hidden", textOverflow: "ellipsis", whiteSpace: "nowrap" },
  }),
  accountBadge: css({
    width: "26px",
    height: "26px",
    flexShrink: 0,
    display: "grid",
    placeItems: "center",
    borderRadius: "7px",
    background: "surfaceElevated",
    fontWeight: 700,
    fontSize: "0.7rem",
  }),
  circles: css({ display: "grid", gridTemplateColumns: "1fr 1fr", gap: "14px" }),
  circle: css({
    display: "flex",
    flexDirection: "column",
    alignItems: "center",
    gap: "4px",
    textAlign: "center",
    fontSize: "0.75rem",
    color: "onSurfaceMuted",
  }),
  circleDisc: css({
    width: "46px",
    height: "46px",
    borderRadius: "50%",
    display: "grid",
    placeItems: "center",
    background: "surfaceElevated",
    fontSize: "1.3rem",
  }),
  circleName: css({
    fontSize: "0.82rem",
    fontWeight: 700,
    color: "onSurface",
    whiteSpace: "nowrap",
    overflow: "hidden",
    textOverflow: "ellipsis",
    maxWidth: "100%",
  }),
  note: css({ fontSize: "0.82rem", color: "onSurfaceMuted" }),
};

function Card(props: {
  title: string;
  foot?: { label: string; onClick: () => void } | undefined;
  children: JSX.Element;
}) {
  return (
    <section class={styles.card} aria-label={props.title}>
      <h3 class={styles.title}>{props.title}</h3>
      {props.children}
      <Show when={props.foot}>
        {(foot) => (
          <button type="button" class={styles.foot} onClick={() => foot().onClick()}>
            {foot().label}
          </button>
        )}
      </Show>
    </section>
  );
}

function Empty(props: { text: string; action?: { label: string; onClick: () => void } }) {
  return (
    <div class={styles.empty}>
      {props.text}
      <Show when={props.action}>
        {(action) => (
          <button type="button" class={styles.action} onClick={() => action().onClick()}>
            {action().label}
          </button>
        )}
      </Show>
    </div>
  );
}

export const Tile = (props: { label: string; value: string | number }) => (
  <div class={styles.tile}>
    <span class={styles.tileLabel}>{props.label}</span>
    <span class={styles.tileValue}>{props.value}</span>
  </div>
);

export const Cover = (props: { src: string | null; name: string }) => (
  <Show when={props.src} fallback={<span class={styles.cover}>{props.name}</span>}>
    {(src) => <img class={styles.cover} src={src()} alt={props.name} loading="lazy" />}
  </Show>
);

export function LevelPlate(props: { level: number; size?: number }) {
  const size = () => props.size ?? 72;
  const id = () => `level-plate-${size()}`;
  return (
    <svg
      role="img"
      aria-label={m.profile.levelPlate({ level: props.level })}
      width={size()}
      height={size()}
      viewBox="0 0 100 100"
    >
      <defs>
        <linearGradient id={id()} x1="0" y1="0" x2="1" y2="1">
          <stop offset="0" stop-color="oklch(0.97 0 0)" />
          <stop offset="0.42" stop-color="oklch(0.86 0.005 285)" />
          <stop offset="0.52" stop-color="oklch(0.99 0 0)" />
          <stop offset="1" stop-color="oklch(0.78 0.008 285)" />
        </linearGradient>
      </defs>
      <polygon
        points="50,4 96,50 50,96 4,50"
        fill={`url(#${id()})`}
        stroke="oklch(0.70 0.008 285)"
        stroke-width="1.5"
        stroke-linejoin="round"
      />
      <polygon points="50,4 62,16 26,72 14,60" fill="oklch(1 0 0 / 0.55)" />
      <text
        x="50"
        y="52"
        text-anchor="middle"
        dominant-baseline="central"
        font-size="38"
        font-weight="700"
        fill="oklch(0.20 0.012 285)"
      >
        {props.level}
      </text>
    </svg>
  );
}

export const STAT_LABELS: Record<StatKey, () => string> = {
  rank: () => m.profile.rank(),
  totalHours: () => m.profile.totalHours(),
  matchesPlayed: () => m.profile.matchesPlayed(),
  kd: () => m.profile.kd(),
  winRate: () => m.profile.winRate(),
};
const PLAYTIME_LABELS = [
  () => m.profile.morning(),
  () => m.profile.afternoon(),
  () => m.profile.evening(),
  () => m.profile.night(),
];

export interface ProfileCardsProps {
  profile: Profile;
  self: boolean;
  onFullStats: () => void;
  onOpenGame: (gameId: string) => void;
  onEditFavorites: () => void;
  onSeeAccounts: () => void;
  onPostFlare: () => void;
  onFindFlares: () => void;
  onSeeCircles: () => void;
}

export function ProfileCards(props: ProfileCardsProps) {
  const [chosenGame, setChosenGame] = createSignal<string | null>(null);
  const games = () => gameProfilesOf(props.profile);
  const cv = () => props.profile.gamingCv;
  const playing = () => currentlyPlaying(games());
  const careerStats = () => career(games());
  const chosenStats = () => {
    const game = games().find((g) => g.gameId === chosenGame());
    const stats = game ? gameStats(game) : [];
    return stats.length ? stats : null;
  };
  const own = <T,>(value: T) => (props.self ? value : undefined);

  return (
    <div class={styles.columns}>
      <div class={styles.column}>
        <Card title={m.profile.currentlyPlaying()}>
          <Show when={playing()} fallback={<Empty text={m.profile.nothingPlaying()} />}>
            {(game) => (
              <div class={styles.playing}>
                <Show when={game().gameCoverUrl} fallback={<span class={styles.playingCover} />}>
                  {(src) => <img class={styles.playingCover} src={src()} alt="" />}
                </Show>
                <div class={styles.playingText}>
                  <span class={styles.gameName}>{game().gameName}</span>
                  <Show when={game().preferredModes[0]}>
                    {(mode) => <span>{m.profile.inMode({ mode: mode() })}</span>}
                  </Show>
                  <Show when={playtimeText(game().totalHours)}>{(text) => <span>{text()}</span>}</Show>
                  <Show when={props.self}>
                    <button type="button" class={styles.action} onClick={() => props.onPostFlare()}>
                      {m.profile.postFlare()}
                    </button>
                  </Show>
                </div>
              </div>
            )}
          </Show>
        </Card>
        <Card
          title={m.profile.favoriteGames()}
          foot={own({ label: m.profile.editGames(), onClick: props.onEditFavorites })}
        >
          <Show
            when={props.profile.favoriteGames.length > 0}
            fallback={
              <Empty
                text={m.profile.favoriteGamesEmpty()}
                action={own({ label: m.profile.addGame(), onClick: props.onEditFavorites })}
              />
            }
          >
            <div class={styles.grid3}>
              <For each={props.profile.favoriteGames.slice(0, 6)}>
                {(game) => <Cover src={game.coverUrl} name={game.name} />}
              </For>
            </div>
          </Show>
        </Card>
        <Card title={m.profile.gameProfiles()}>
          <Show when={games().length > 0} fallback={<Empty text={m.profile.gameProfilesEmpty()} />}>
            <div class={styles.grid3}>
              <For each={games().slice(0, 6)}>
                {(game) => (
                  <button
                    type="button"
                    class={styles.gameButton}
                    title={game.gameName}
                    onClick={() => props.onOpenGame(game.gameId)}
                  >
                    <Cover src={game.gameCoverUrl} name={game.gameName} />
                    <Show when={game.rankDisplay}>{(rank) => <span class={styles.rankBadge}>{rank()}</span>}</Show>
                  </button>
                )}
              </For>
            </div>
          </Show>
        </Card>
      </div>
      <div class={styles.column}>
        <Card
          title={m.profile.levelAndXp()}
          foot={cv() ? { label: m.profile.viewFullStats(), onClick: props.onFullStats } : undefined}
        >
          <Show when={cv()} fallback={<Empty text={m.profile.cardFailed()} />}>
            {(record) => (
              <>
                <div class={styles.levelRow}>
                  <div>
                    <LevelPlate level={record().level ?? 0} size={64} />
                    <div class={styles.bar}>
                      <div class={styles.barFill} style={{ width: `${xpBarPercent(record().totalXp ?? 0)}%` }} />
                    </div>
                  </div>
                  <Tile label={m.profile.memberSince()} value={monthText(record().memberSince, currentLocale())} />
                </div>
                <div class={styles.tiles}>
                  <Tile label={m.profile.totalXp()} value={(record().totalXp ?? 0).toLocaleString(currentLocale())} />
                  <Tile
                    label={m.progress.achievements()}
                    value={props.profile.achievements.filter((a) => a.earned).length}
                  />
                </div>
              </>
            )}
          </Show>
        </Card>
        <Card title={m.profile.careerStats()}>
          <Show
            when={careerStats()}
            fallback={<Empty text={cv() ? m.profile.careerStatsEmpty() : m.profile.cardFailed()} />}
          >
            {(stats) => (
              <>
                <Show when={games().length > 1}>
                  <div class={styles.chips}>
                    <button
                      type="button"
                      class={styles.chip}
                      aria-pressed={chosenGame() === null}
                      onClick={() => setChosenGame(null)}
                    >
                      {m.profile.allGames()}
                    </button>
                    <For each={games()}>
                      {(game) => (
                        <button
                          type="button"
                          class={styles.chip}
                          aria-pressed={chosenGame() === game.gameId}
                          onClick={() => setChosenGame(game.gameId)}
                        >
                          <Show when={game.gameCoverUrl}>
                            {(src) => <img src={src()} alt="" width={20} height={20} />}
                          </Show>
                          {game.gameName}
                        </button>
                      )}
                    </For>
                  </div>
                </Show>
                <div class={styles.tiles}>
                  <Show
                    when={chosenStats()}
                    fallback={
                      <>
                        <Show when={stats().totalHours != null}>
                          <Tile label={m.profile.totalHours()} value={stats().totalHours!} />
                        </Show>
                        <Show when={stats().matchesPlayed != null}>
                          <Tile label={m.profile.matchesPlayed()} value={stats().matchesPlayed!} />
                        </Show>
                        <Show when={stats().favoriteRole}>
                          {(role) => <Tile label={m.profile.favoriteRole()} value={role()} />}
                        </Show>
                        <Show when={stats().favoriteMode}>
                          {(mode) => <Tile label={m.profile.favoriteMode()} value={mode()} />}
                        </Show>
                      </>
                    }
                  >
                    {(list) => (
                      <For each={list()}>{(stat) => <Tile label={STAT_LABELS[stat.key]()} value={stat.value} />}</For>
                    )}
                  </Show>
                </div>
              </>
            )}
          </Show>
        </Card>
      </div>
      <div class={styles.column}>
        <Card
          title={m.profile.connectedAccounts()}
          foot={
            props.self && (props.profile.connections?.length ?? 0) > 0
              ? { label: m.profile.seeAllAccounts(), onClick: props.onSeeAccounts }
              : undefined
          }
        >
          <Show when={props.profile.connections} fallback={<Empty text={m.profile.cardFailed()} />}>
            {(connections) => (
              <Show when={connections().length > 0} fallback={<Empty text={m.profile.noAccounts()} />}>
                <div class={styles.accounts}>
                  <For each={connections().slice(0, 6)}>
                    {(account) => (
                      <div class={styles.account}>
                        <span class={styles.accountBadge}>{account.provider.slice(0, 2).toUpperCase()}</span>
                        <span>{account.username || account.provider}</span>
                      </div>
                    )}
                  </For>
                </div>
              </Show>
            )}
          </Show>
        </Card>
        <Card title={m.profile.dropHighlights()}>
          <Show
            when={(cv()?.dropStats?.totalDrops ?? 0) > 0 && cv()?.dropStats}
            fallback={
              <Empty
                text={cv() ? m.profile.dropHighlightsEmpty() : m.profile.cardFailed()}
                action={own({ label: m.profile.findFlares(), onClick: props.onFindFlares })}
              />
            }
          >
            {(drops) => (
              <>
                <div class={styles.tiles}>
                  <Tile label={m.profile.drops()} value={drops().totalDrops} />
                  <Tile label={m.profile.positive()} value={`${Math.round(drops().ratingPercentage ?? 0)}%`} />
                </div>
                <Show when={drops().favoriteDropGame}>
                  {(game) => <span class={styles.note}>{`${m.profile.mostDropped()}: ${game()}`}</span>}
                </Show>
              </>
            )}
          </Show>
        </Card>
        <Card title={m.profile.playtime()}>
          <Show
            when={props.profile.preferredPlaytimes.length > 0}
            fallback={<Empty text={m.profile.playtimeEmpty()} />}
          >
            <div class={styles.chips}>
              <For each={PLAYTIME_LABELS}>
                {(label, position) => (
                  <span
                    class={styles.chip}
                    data-on={playtimeChosen(props.profile.preferredPlaytimes, position()) || undefined}
                  >
                    {label()}
                  </span>
                )}
              </For>
            </div>
          </Show>
        </Card>
        <Card
          title={m.profile.circles()}
          foot={
            props.profile.circles.length > 4
              ? { label: m.profile.seeMoreCircles(), onClick: props.onSeeCircles }
              : undefined
          }
        >
          <Show when={props.profile.circles.length > 0} fallback={<Empty text={m.profile.noCircles()} />}>
            <div class={styles.circles}>
              <For each={props.profile.circles.slice(0, 4)}>
                {(circle) => (
                  <div class={styles.circle}>
                    <span class={styles.circleDisc}>{circle.emoji || "🎮"}</span>
                    <span class={styles.circleName}>{circle.name}</span>
                    <span>{m.profile.memberCount({ count: circle.memberCount })}</span>
                  </div>
                )}
              </For>
            </div>
          </Show>
        </Card>
      </div>
    </div>
  );
}
