// The "Profile" tab: cards summarising the loaded profile's gaming record, in three columns.
import { css } from "../../../../styled-system/css";
import type { Profile } from "../../../sdk";
import { CareerStatsCard } from "./CareerStatsCard";
import { CirclesCard } from "./CirclesCard";
import { ConnectedAccountsCard } from "./ConnectedAccountsCard";
import { CurrentlyPlayingCard } from "./CurrentlyPlayingCard";
import { DropHighlightsCard } from "./DropHighlightsCard";
import { FavoriteGamesCard } from "./FavoriteGamesCard";
import { GameProfilesCard } from "./GameProfilesCard";
import { LevelXpCard } from "./LevelXpCard";
import { PlaytimeCard } from "./PlaytimeCard";

const styles = {
  columns: css({
    display: "grid",
    gridTemplateColumns: "repeat(auto-fill, minmax(300px, 1fr))",
    alignItems: "start",
    gap: "16px",
    padding: "20px 32px 32px",
  }),
  column: css({ display: "flex", flexDirection: "column", gap: "16px" }),
};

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
  return (
    <div class={styles.columns}>
      <div class={styles.column}>
        <CurrentlyPlayingCard profile={props.profile} self={props.self} onPostFlare={props.onPostFlare} />
        <FavoriteGamesCard profile={props.profile} self={props.self} onEdit={props.onEditFavorites} />
        <GameProfilesCard profile={props.profile} onOpenGame={props.onOpenGame} />
      </div>
      <div class={styles.column}>
        <LevelXpCard profile={props.profile} onFullStats={props.onFullStats} />
        <CareerStatsCard profile={props.profile} />
      </div>
      <div class={styles.column}>
        <ConnectedAccountsCard profile={props.profile} self={props.self} onSeeAll={props.onSeeAccounts} />
        <DropHighlightsCard profile={props.profile} self={props.self} onFindFlares={props.onFindFlares} />
        <PlaytimeCard profile={props.profile} />
        <CirclesCard profile={props.profile} onSeeMore={props.onSeeCircles} />
      </div>
    </div>
  );
}
