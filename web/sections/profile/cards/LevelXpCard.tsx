// "Level + XP": the level plate over the bar towards the next level, the member-since month, the
// total XP and the earned achievements; its foot opens the full screen.
import { Show } from "solid-js";
import { css } from "../../../../styled-system/css";
import { currentLocale, m } from "../../../i18n";
import type { Profile } from "../../../sdk";
import { Card, CardEmpty, cardStyles } from "./Card";
import { monthText, xpBarPercent } from "./cardModel";
import { LevelPlate } from "./LevelPlate";
import { Tile } from "./Tile";

const styles = {
  bar: css({ height: "7px", borderRadius: "4px", background: "overlay.10", overflow: "hidden" }),
  barFill: css({ height: "100%", background: "onSurface", transition: "width 400ms" }),
  levelRow: css({ display: "flex", gap: "14px", alignItems: "center" }),
};

export function LevelXpCard(props: { profile: Profile; onFullStats: () => void }) {
  const cv = () => props.profile.gamingCv;
  return (
    <Card
      title={m.profile.levelAndXp()}
      foot={cv() ? { label: m.profile.viewFullStats(), onClick: props.onFullStats } : undefined}
    >
      <Show when={cv()} fallback={<CardEmpty text={m.profile.cardFailed()} />}>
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
            <div class={cardStyles.tiles}>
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
  );
}
