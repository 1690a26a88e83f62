// The top of the profile page: banner, avatar and name, counters, bio, the trust ring and streak
// flame, follow or edit, the options menu, and the tab bar.
import { For, Show } from "solid-js";
import Clock from "lucide-solid/icons/clock";
import Globe from "lucide-solid/icons/globe";
import Pencil from "lucide-solid/icons/pencil";
import { css, cva } from "../../../../styled-system/css";
import { m } from "../../../i18n";
import type { Profile } from "../../../sdk";
import { Avatar } from "../../../ui/Avatar";
import { button } from "../../../ui/button";
import { ProfileOptionsMenu } from "./ProfileOptionsMenu";
import { shownName, tabsFor, type PeopleList, type ProfileTab } from "./profileStore";
import { StreakFlame, TrustRing } from "./ProfileBadges";
import { serviceText } from "../../../ui/serviceText";

const styles = {
  banner: css({
    height: "100px",
    width: "100%",
    backgroundSize: "cover",
    backgroundPosition: "center",
    background: "surfaceSunken",
  }),
  row: css({ display: "flex", justifyContent: "space-between", gap: "24px", padding: "0 32px" }),
  left: css({ display: "flex", flexDirection: "column", gap: "10px", minWidth: 0 }),
  avatarRow: css({ display: "flex", alignItems: "flex-end", gap: "16px", marginTop: "-46px" }),
  ring: css({
    display: "flex",
    padding: "3px",
    borderRadius: "50%",
    background: "linear-gradient(140deg, oklch(0.513 0.264 306.7), oklch(0.463 0.306 269))",
    flexShrink: 0,
  }),
  name: css({
    fontSize: "1.5rem",
    fontWeight: 700,
    color: "onSurface",
    display: "flex",
    alignItems: "center",
    gap: "6px",
  }),
  verified: css({
    width: "11px",
    height: "11px",
    borderRadius: "50%",
    background: "linear-gradient(140deg, oklch(0.72 0.24 320), oklch(0.463 0.306 269))",
  }),
  handle: css({ color: "onSurfaceMuted", fontSize: "0.9rem" }),
  names: css({ minWidth: 0 }),
  meta: css({
    display: "flex",
    gap: "12px",
    color: "onSurfaceMuted",
    fontSize: "0.8rem",
    "& span": { display: "inline-flex", alignItems: "center", gap: "4px" },
  }),
  counters: css({ display: "flex", gap: "22px" }),
  counter: css({
    display: "flex",
    flexDirection: "column",
    alignItems: "flex-start",
    background: "none",
    border: "none",
    padding: 0,
    color: "onSurface",
    font: "inherit",
    "&:is(button)": { cursor: "pointer" },
  }),
  counterValue: css({ fontSize: "1.1rem", fontWeight: 700 }),
  counterLabel: css({ fontSize: "0.75rem", color: "onSurfaceMuted" }),
  bio: css({ maxWidth: "68ch", whiteSpace: "pre-wrap", color: "onSurface", fontSize: "0.9rem", margin: 0 }),
  right: css({ display: "flex", flexDirection: "column", alignItems: "flex-end", gap: "12px", paddingTop: "14px" }),
  badges: css({ display: "flex", gap: "10px" }),
  actions: css({ display: "flex", alignItems: "center", gap: "8px" }),
  tabs: css({
    display: "flex",
    gap: "4px",
    marginTop: "18px",
    padding: "0 32px",
    borderBottom: "1px solid token(colors.border)",
  }),
};

// The header's actions are taller than the shared button and leave room for an icon; the quiet one
// sits on the sunken surface like the header's other controls.
const actionShape = css.raw({
  display: "inline-flex",
  alignItems: "center",
  gap: "6px",
  height: "36px",
  padding: "0 16px",
});
const actionButton = {
  accent: css(button.raw(), actionShape),
  quiet: css(button.raw({ tone: "plain" }), actionShape, { background: "surfaceSunken" }),
};

const tabButton = cva({
  base: {
    padding: "10px 14px",
    background: "none",
    border: "none",
    borderBottom: "2px solid transparent",
    color: "onSurfaceMuted",
    cursor: "pointer",
    font: "inherit",
  },
  variants: { current: { true: { fontWeight: 700, color: "onSurface", borderBottomColor: "accent" } } },
});

const TAB_LABELS: Record<ProfileTab, () => string> = {
  profile: () => m.profile.tabProfile(),
  moments: () => m.profile.tabMoments(),
  saved: () => m.profile.tabSaved(),
  likes: () => m.profile.tabLikes(),
};

export interface ProfileHeaderProps {
  profile: Profile;
  self: boolean;
  tab: ProfileTab;
  following: boolean;
  followPending: boolean;
  onTab: (tab: ProfileTab) => void;
  onPeople: (list: PeopleList) => void;
  onToggleFollow: () => void;
  onReport: () => void;
  onEdit: () => void;
  onSettings: () => void;
}

export function ProfileHeader(props: ProfileHeaderProps) {
  const name = () => shownName(props.profile);
  const counter = (value: () => string, label: () => string, onClick?: () => void) => (
    <Show
      when={onClick}
      fallback={
        <div class={styles.counter}>
          <span class={styles.counterValue}>{value()}</span>
          <span class={styles.counterLabel}>{label()}</span>
        </div>
      }
    >
      {(click) => (
        <button type="button" class={styles.counter} onClick={() => click()()}>
          <span class={styles.counterValue}>{value()}</span>
          <span class={styles.counterLabel}>{label()}</span>
        </button>
      )}
    </Show>
  );

  return (
    <header>
      <div
        class={styles.banner}
        data-banner
        style={
          props.profile.bannerUrl
            ? { "background-image": `url(${JSON.stringify(props.profile.bannerUrl)})` }
            : undefined
        }
      />
      <div class={styles.row}>
        <div class={styles.left}>
          <div class={styles.avatarRow}>
            <span class={styles.ring}>
              <Avatar label={name()} src={props.profile.avatarUrl ?? undefined} size={104} />
            </span>
            <div class={styles.names}>
              <h2 class={styles.name}>
                <span class={serviceText.wrap}>{name()}</span>
                <Show when={props.profile.verified}>
                  <span class={styles.verified} data-verified />
                </Show>
              </h2>
              <div class={`${styles.handle} ${serviceText.wrap}`}>@{props.profile.username}</div>
              <div class={styles.meta}>
                <Show when={props.profile.language}>
                  {(language) => (
                    <span>
                      <Globe size={13} aria-hidden="true" />
                      {language().toUpperCase()}
                    </span>
                  )}
                </Show>
                <Show when={props.profile.timezone}>
                  {(timezone) => (
                    <span>
                      <Clock size={13} aria-hidden="true" />
                      {timezone()}
                    </span>
                  )}
                </Show>
              </div>
            </div>
          </div>
          <div class={styles.counters}>
            {counter(
              () => String(props.profile.followingCount),
              () => m.profileHeader.following(),
              () => props.onPeople("following"),
            )}
            {counter(
              () => String(props.profile.followerCount),
              () => m.profileHeader.followers(),
              () => props.onPeople("followers"),
            )}
            {counter(
              () => (props.profile.momentCount == null ? "—" : String(props.profile.momentCount)),
              () => m.profile.moments(),
              () => props.onTab("moments"),
            )}
            {counter(
              () => String(props.profile.friendCount),
              () => m.profileHeader.friends(),
              props.self ? () => props.onPeople("friends") : undefined,
            )}
          </div>
          <p class={`${styles.bio} ${serviceText.wrap}`}>{props.profile.bio || m.profileHeader.noBio()}</p>
        </div>
        <div class={styles.right}>
          <div class={styles.badges}>
            <TrustRing score={props.profile.compositeTrustScore} />
            <StreakFlame days={props.profile.gamingCv?.currentStreak ?? 0} />
          </div>
          <div class={styles.actions}>
            <Show
              when={props.self}
              fallback={
                <button
                  type="button"
                  class={props.following ? actionButton.quiet : actionButton.accent}
                  disabled={props.followPending}
                  onClick={() => props.onToggleFollow()}
                >
                  {props.following ? m.profile.followingButton() : m.profile.follow()}
                </button>
              }
            >
              <button type="button" class={actionButton.quiet} onClick={() => props.onEdit()}>
                <Pencil size={14} aria-hidden="true" />
                {m.profileHeader.editProfile()}
              </button>
            </Show>
            <ProfileOptionsMenu
              self={props.self}
              username={props.profile.username ?? ""}
              onSettings={props.onSettings}
              onReport={props.onReport}
            />
          </div>
        </div>
      </div>
      <nav class={styles.tabs} role="tablist">
        <For each={tabsFor(props.self)}>
          {(tab) => (
            <button
              type="button"
              role="tab"
              aria-selected={props.tab === tab}
              class={tabButton({ current: props.tab === tab })}
              onClick={() => props.onTab(tab)}
            >
              {TAB_LABELS[tab]()}
            </button>
          )}
        </For>
      </nav>
    </header>
  );
}
