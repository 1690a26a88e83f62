// A picture of a feed slide that lets go of its image while the slide is far from the view, so
// that paging through a long feed does not keep every decoded picture it has passed. Far, the
// element stays without an address, in the box the picture gave it (its shape is kept once
// known), and the caller's class gives that box its placeholder colour; near again, it loads anew.
import { createSignal } from "solid-js";
import { markAfter, markOnce } from "../../shell/startupMarks";

export function FeedPicture(props: {
  src: string;
  near: boolean;
  /** The picture in view: fetched before those of the slides around it. */
  inView?: boolean;
  alt: string;
  class: string;
  style?: Record<string, string>;
  onError?: () => void;
}) {
  const [shape, setShape] = createSignal<string>();
  return (
    <img
      class={props.class}
      src={props.near ? props.src : undefined}
      fetchpriority={props.inView ? "high" : "auto"}
      // An empty alternative text draws nothing where there is no picture.
      alt={props.near ? props.alt : ""}
      style={{ ...props.style, ...(shape() ? { "aspect-ratio": `auto ${shape()}` } : {}) }}
      onLoad={(event) => {
        const picture = event.currentTarget;
        markOnce("feed-picture-loaded");
        markAfter("feed-picture-decoded", () => picture.decode());
        const { naturalWidth, naturalHeight } = picture;
        if (naturalWidth && naturalHeight) setShape(`${naturalWidth} / ${naturalHeight}`);
      }}
      onError={() => props.onError?.()}
    />
  );
}
