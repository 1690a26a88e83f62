// The followers, following or friends of the shown user, beside the profile page; a row opens
// that person's profile in the same view.
import { For } from "solid-js";
import ChevronLeft from "lucide-solid/icons/chevron-left";
import { css, cx } from "../../../../styled-system/css";
import { serviceText } from "../../../ui/serviceText";
import { m } from "../../../i18n";
import type { PublicUser } from "../../../sdk";
import { Avatar } from "../../../ui/Avatar";
import { LoadView } from "../../../ui/LoadView";
import { createPeopleLoad, shownName, type PeopleList, type ProfileApi } from "./profileStore";

const styles = {
  panel: css({
    width: "min(420px, 34vw)",
    flexShrink: 0,
    display: "flex",
    flexDirection: "column",
    gap: "14px",
    padding: "20px 24px 32px",
    borderLeft: "1px solid token(colors.border)",
    overflowY: "auto",
  }),
  head: css({ display: "grid", gridTemplateColumns: "30px 1fr 30px", alignItems: "center" }),
  back: css({
    width: "30px",
    height: "30px",
    display: "grid",
    placeItems: "center",
    border: "none",
    borderRadius: "8px",
    background: "surfaceSunken",
    color: "onSurface",
    cursor: "pointer",
  }),
  title: css({ textAlign: "center", fontSize: "1.05rem", fontWeight: 700, color: "onSurface", margin: 0 }),
  note: css({
    color: "onSurfaceMuted",
    fontSize: "0.88rem",
    display: "flex",
    flexDirection: "column",
    alignItems: "flex-start",
    gap: "8px",
  }),
  row: css({
    width: "100%",
    display: "flex",
    alignItems: "center",
    gap: "12px",
    padding: "10px 12px",
    borderRadius: "11px",
    border: "none",
    background: "surface",
    color: "onSurface",
    font: "inherit",
    textAlign: "left",
    cursor: "pointer",
    _hover: { background: "surfaceElevated" },
  }),
  who: css({ flex: 1, minWidth: 0, display: "flex", flexDirection: "column", gap: "2px" }),
  name: css({
    fontWeight: 600,
    display: "flex",
    alignItems: "center",
    gap: "6px",
    overflow: "hidden",
    whiteSpace: "nowrap",
    textOverflow: "ellipsis",
  }),
  level: css({
    flexShrink: 0,
    fontSize: "0.68rem",
    fontWeight: 700,
    padding: "1px 6px",
    borderRadius: "6px",
    background: "surfaceSunken",
    color: "onSurfaceMuted",
  }),
  handle: css({ fontSize: "0.78rem", color: "onSurfaceMuted" }),
  relation: css({ fontSize: "0.75rem", color: "onSurfaceMuted", flexShrink: 0 }),
};

const TEXTS: Record<PeopleList, { title: () => string; empty: () => string }> = {
  followers: { title: () => m.profile.listFollowers(), empty: () => m.profile.followersEmpty() },
  following: { title: () => m.profile.listFollowing(), empty: () => m.profile.followingEmpty() },
  friends: { title: () => m.profile.listFriends(), empty: () => m.profile.friendsEmpty() },
};

function relation(person: PublicUser): string {
  if (person.isFriend) return m.profileHeader.friends();
  if (person.isFollowedByMe) return m.profileHeader.following();
  return "";
}

export function PeoplePanel(props: {
  userId: string;
  list: PeopleList;
  api: ProfileApi;
  onOpenProfile: (userId: string) => void;
  onBack: () => void;
}) {
  const people = createPeopleLoad(
    props.api,
    () => props.userId,
    () => props.list,
  );
  return (
    <aside class={styles.panel} aria-label={TEXTS[props.list].title()}>
      <div class={styles.head}>
        <button type="button" class={styles.back} aria-label={m.profile.back()} onClick={() => props.onBack()}>
          <ChevronLeft size={18} aria-hidden="true" />
        </button>
        <h3 class={styles.title}>{TEXTS[props.list].title()}</h3>
      </div>
      <LoadView
        load={people.load()}
        class={styles.note}
        loading={m.profile.loading()}
        failed={m.profile.loadFailed()}
        retry={() => void people.reload()}
        empty={TEXTS[props.list].empty()}
        isEmpty={(items) => items.length === 0}
      >
        {(items) => (
          <For each={items()}>
            {(person) => (
              <button type="button" class={styles.row} onClick={() => props.onOpenProfile(person.id)}>
                <Avatar label={shownName(person)} src={person.avatarUrl ?? undefined} size={38} />
                <span class={styles.who}>
                  <span class={styles.name}>
                    <span class={serviceText.line}>{shownName(person)}</span>
                    <span class={styles.level}>{m.profile.level({ level: person.level })}</span>
                  </span>
                  <span class={cx(styles.handle, serviceText.line)}>@{person.username}</span>
                </span>
                <span class={styles.relation}>{relation(person)}</span>
              </button>
            )}
          </For>
        )}
      </LoadView>
    </aside>
  );
}
