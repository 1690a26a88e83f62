// The level as a silver diamond plate with the number on it.
import { m } from "../../../i18n";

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
