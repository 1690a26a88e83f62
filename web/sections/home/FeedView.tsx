// The home feed: the Following and Explore tabs over a vertically snapping list of full-height
// slides that pages in as the user scrolls, and the comments panel beside it.
import { createMemo, For, onCleanup, onMount, Show, type JSX } from "solid-js";
import { css, cva } from "../../../styled-system/css";
import { m } from "../../i18n";
import type { AdCard, FeedSurfaceGql, FlareCard, MomentCard, PymkCard } from "../../sdk";
import { useAuth } from "../../shell/auth";
import { markPainted } from "../../shell/startupMarks";
import { useWorkspace } from "../../shell/workspace/useWorkspace";
import { AdCardSlide, FlareCardSlide, PymkCardSlide } from "./CardSlides";
import { CommentsPanel } from "./CommentsPanel";
import { createFeedStore, feedApi, type FeedApi, type FeedItem, type FeedStore } from "./feedStore";
import { MomentSlide } from "./MomentSlide";
import { LoadView } from "../../ui/LoadView";

const sizes = { tabsTop: 14, tabsGap: 22 };
/** Share of a slide's area that makes it the active one. */
const ACTIVE_SHARE = 0.6;

const styles = {
  root: css({ display: "flex", height: "100%", minHeight: 0, width: "100%" }),
  column: css({ position: "relative", flex: 1, minWidth: 0, height: "100%" }),
  tabs: css({
    position: "absolute",
    left: 0,
    right: 0,
    zIndex: 2,
    display: "flex",
    justifyContent: "center",
    pointerEvents: "none",
  }),
  list: css({
    height: "100%",
    overflowY: "auto",
    scrollSnapType: "y mandatory",
    scrollbarWidth: "none",
    "&::-webkit-scrollbar": { display: "none" },
  }),
  slide: css({ height: "100%", scrollSnapAlign: "start", scrollSnapStop: "always", overflow: "hidden" }),
  state: css({
    height: "100%",
    display: "flex",
    flexDirection: "column",
    alignItems: "center",
    justifyContent: "center",
    gap: "12px",
    padding: "24px",
    textAlign: "center",
    color: "onSurfaceMuted",
  }),
};

const tab = cva({
  base: {
    pointerEvents: "auto",
    border: "none",
    background: "transparent",
    fontWeight: 700,
    fontSize: "1rem",
    cursor: "pointer",
    padding: "4px 0",
  },
  variants: { chosen: { true: { color: "onSurface" }, false: { color: "onSurfaceMuted" } } },
});

export function FeedView(props: { api?: FeedApi }) {
  const auth = useAuth();
  const workspace = useWorkspace();
  const api = props.api ?? feedApi(auth.sdk);
  const store = createFeedStore(api);
  const openProfile = (_userId: string) => workspace.openSection("profile");

  const tabButton = (surface: FeedSurfaceGql, label: string) => (
    <button
      type="button"
      class={tab({ chosen: store.surface() === surface })}
      aria-pressed={store.surface() === surface}
      onClick={() => store.chooseSurface(surface)}
    >
      {label}
    </button>
  );

  return (
    <div class={styles.root} data-feed-surface={store.surface()}>
      <div class={styles.column}>
        <div class={styles.tabs} style={{ top: `${sizes.tabsTop}px`, gap: `${sizes.tabsGap}px` }}>
          {tabButton("HOME", m.home.following())}
          {tabButton("EXPLORE", m.home.explore())}
        </div>
        <LoadView
          load={store.load()}
          class={styles.state}
          loading={m.progress.loading()}
          failed={m.home.feedFailed()}
          retry={store.retry}
          empty={m.home.feedEmpty()}
          isEmpty={(items) => items.length === 0}
        >
          {() => <SlideList store={store} api={api} onOpenProfile={openProfile} />}
        </LoadView>
      </div>
      <Show when={store.commentsPost()}>
        {(postId) => <CommentsPanel postId={postId()} api={api} onClose={() => store.closeComments()} />}
      </Show>
    </div>
  );
}

const DRAWN: ReadonlySet<string> = new Set(["MomentCardGql", "FlareCardGql", "PymkCardGql", "AdCardGql"]);

function SlideList(props: { store: FeedStore; api: FeedApi; onOpenProfile: (userId: string) => void }) {
  const store = props.store;
  let list!: HTMLDivElement;
  // The list is the observer's viewport, so the observer is made once the list is in place;
  // slides rendered before that wait for it. A new tab makes a new list, so watching starts over.
  let observer: IntersectionObserver | undefined;
  const waiting: HTMLElement[] = [];
  const watch = (element: HTMLElement) => {
    if (observer) observer.observe(element);
    else waiting.push(element);
    onCleanup(() => observer?.unobserve(element));
  };
  onMount(() => {
    observer = new IntersectionObserver(
      (entries) => {
        for (const entry of entries) {
          if (!entry.isIntersecting) continue;
          const slides = [...list.querySelectorAll("[data-feed-slide]")];
          const position = slides.indexOf(entry.target);
          if (position >= 0) store.activate(position, slides.length);
        }
      },
      { root: list, threshold: ACTIVE_SHARE },
    );
    for (const element of waiting.splice(0)) observer.observe(element);
  });
  onCleanup(() => observer?.disconnect());
  // The active index counts drawn slides; a card of a kind this view does not draw has none.
  const positions = createMemo(() => {
    let next = 0;
    return new Map(store.items().map((item) => [item, DRAWN.has(item.edge.node.__typename) ? next++ : -1]));
  });

  return (
    <div class={styles.list} ref={list}>
      <For each={store.items()}>
        {(item) => (
          <FeedSlide
            item={item}
            position={() => positions().get(item) ?? -1}
            store={store}
            api={props.api}
            watch={watch}
            onOpenProfile={props.onOpenProfile}
          />
        )}
      </For>
    </div>
  );
}

function FeedSlide(props: {
  item: FeedItem;
  /** Its slide's place among the drawn slides. */
  position: () => number;
  store: FeedStore;
  api: FeedApi;
  watch: (element: HTMLElement) => void;
  onOpenProfile: (userId: string) => void;
}) {
  const workspace = useWorkspace();
  const node = props.item.edge.node;
  const near = createMemo(() => props.store.near(props.position()));
  const slide = (content: JSX.Element) => (
    <div
      class={styles.slide}
      data-feed-slide={node.__typename}
      ref={(element) => {
        props.watch(element);
        markPainted("feed-card-painted");
      }}
    >
      {content}
    </div>
  );
  switch (node.__typename) {
    case "MomentCardGql":
      return slide(
        <MomentSlide
          card={node as MomentCard}
          requestId={props.item.requestId}
          active={props.position() === props.store.activeIndex()}
          near={near()}
          api={props.api}
          onOpenAuthor={props.onOpenProfile}
          onOpenComments={props.store.openComments}
          onShare={(postId) => void props.store.share(postId)}
        />,
      );
    case "FlareCardGql":
      return slide(<FlareCardSlide card={node as FlareCard} onOpen={() => workspace.openSection("flare")} />);
    case "PymkCardGql": {
      const card = node as PymkCard;
      return slide(
        <PymkCardSlide
          card={card}
          near={near()}
          following={props.store.followed().has(card.userId)}
          followPending={props.store.followPending()}
          onOpenProfile={props.onOpenProfile}
          onFollow={(userId) => void props.store.follow(userId)}
        />,
      );
    }
    case "AdCardGql":
      return slide(<AdCardSlide card={node as AdCard} near={near()} onOpen={(url) => void props.store.openAd(url)} />);
    default:
      return null;
  }
}
