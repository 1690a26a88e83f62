// The trust ring and the streak flame beside the profile's name: small drawn pictures with a label.
import { createUniqueId, type JSX } from "solid-js";
import { css } from "../../../../styled-system/css";
import { m } from "../../../i18n";
import { streakColour, trustColour, trustScore } from "./profileStore";

const BOX = 76;
const RADIUS = 33;
const CIRCUMFERENCE = 2 * Math.PI * RADIUS;

const styles = {
  badge: css({ display: "flex", flexDirection: "column", alignItems: "center", gap: "4px" }),
  label: css({ fontSize: "0.7rem", fontWeight: 600, color: "onSurfaceMuted", letterSpacing: "0.02em" }),
};

function Badge(props: { name: string; label: string; children: JSX.Element }) {
  return (
    <div class={styles.badge}>
      <svg role="img" aria-label={props.name} width={BOX} height={BOX} viewBox={`0 0 ${BOX} ${BOX}`}>
        {props.children}
      </svg>
      <span class={styles.label}>{props.label}</span>
    </div>
  );
}

export function TrustRing(props: { score: number | null | undefined }) {
  const score = () => trustScore(props.score);
  const colour = () => trustColour(score());
  const arc = () => (score() / 100) * CIRCUMFERENCE;
  return (
    <Badge name={m.profile.trustScore({ score: score() })} label={m.profile.tabTrust()}>
      <circle cx="38" cy="38" r={RADIUS} fill="none" stroke="white" stroke-opacity="0.1" stroke-width="5" />
      <circle
        cx="38"
        cy="38"
        r={RADIUS}
        fill="none"
        stroke={colour()}
        stroke-width="5"
        stroke-linecap={score() > 0 ? "round" : "butt"}
        stroke-dasharray={`${arc()} ${CIRCUMFERENCE}`}
        transform="rotate(-90 38 38)"
        data-arc
      />
      <polygon
        points="38,13 59,25.5 59,50.5 38,63 17,50.5 17,25.5"
        fill="oklch(0.175 0.008 285.5)"
        stroke={colour()}
        stroke-width="2.5"
      />
      <text
        x="38"
        y="38"
        text-anchor="middle"
        dominant-baseline="central"
        font-size="19"
        font-weight="700"
        fill={colour()}
      >
        {score()}
      </text>
    </Badge>
  );
}

const FLAME =
  "M38 8 C46 20 56 24 56 40 C56 53 47 62 38 62 C29 62 20 53 20 40 C20 30 26 26 30 18 C32 26 34 29 38 32 C40 24 39 16 38 8 Z";

export function StreakFlame(props: { days: number }) {
  const days = () => Math.max(0, props.days);
  const colour = () => streakColour(days());
  // Several panels may draw a flame at once: each needs its own gradient id.
  const fill = `streak-flame-${createUniqueId()}`;
  return (
    <Badge name={m.progress.streak({ days: days() })} label={m.profile.tabActivity()}>
      <defs>
        <linearGradient id={fill} x1="0" y1="1" x2="0" y2="0">
          <stop offset="0" stop-color={colour()} stop-opacity="0.75" />
          <stop offset="1" stop-color={colour()} />
        </linearGradient>
      </defs>
      <path d={FLAME} fill={`url(#${fill})`} stroke={colour()} stroke-width="2" />
      <text
        x="38"
        y="43"
        text-anchor="middle"
        dominant-baseline="central"
        font-size="19"
        font-weight="700"
        fill="oklch(0.12 0.02 40)"
      >
        {days()}
      </text>
    </Badge>
  );
}
