// Starts a direct conversation with one of the viewer's friends.
import { createSignal, For, Show } from "solid-js";
import { css } from "../../../styled-system/css";
import { m } from "../../i18n";
import { useChat } from "../../shell/chat";
import type { PublicUser } from "../../sdk";
import { Avatar } from "../../ui/Avatar";
import { initialOf } from "../../ui/chat";
import { Modal } from "../../ui/Modal";

const sizes = { maxWidth: 400, maxHeightPercent: 70, avatar: 34 };

const styles = {
  head: css({ padding: "18px 20px 10px" }),
  title: css({ fontFamily: "display", fontSize: "1.15rem", fontWeight: 700 }),
  hint: css({ fontSize: "0.85rem", color: "onSurfaceMuted", marginTop: "4px" }),
  list: css({ overflowY: "auto", padding: "0 10px 14px", display: "flex", flexDirection: "column", gap: "2px" }),
  friend: css({
    display: "flex",
    alignItems: "center",
    gap: "10px",
    padding: "8px 10px",
    borderRadius: "10px",
    border: "none",
    background: "transparent",
    color: "inherit",
    textAlign: "left",
    cursor: "pointer",
    _hover: { background: "overlay.7" },
    _disabled: { opacity: 0.5, cursor: "default" },
  }),
  name: css({ fontWeight: 600 }),
  handle: css({ fontSize: "0.8rem", color: "onSurfaceMuted" }),
  empty: css({ padding: "16px 20px 22px", color: "onSurfaceMuted", fontSize: "0.88rem" }),
};

export function NewMessageDialog(props: {
  friends: readonly PublicUser[];
  onClose: () => void;
  onStarted: (conversationId: string) => void;
}) {
  const chat = useChat();
  const [pending, setPending] = createSignal<string>();

  const start = async (friend: PublicUser) => {
    if (pending() !== undefined) return;
    setPending(friend.id);
    try {
      props.onStarted(await chat.createDm(friend.id));
    } catch (error) {
      console.error("starting the DM failed", error);
      setPending(undefined);
    }
  };

  return (
    <Modal
      label={m.chat.newMessage()}
      onClose={props.onClose}
      maxWidth={sizes.maxWidth}
      maxHeightPercent={sizes.maxHeightPercent}
    >
      <div class={styles.head}>
        <h2 class={styles.title}>{m.chat.newMessage()}</h2>
        <p class={styles.hint}>{m.chat.startDm()}</p>
      </div>
      <Show when={props.friends.length > 0} fallback={<p class={styles.empty}>{m.chat.noFriends()}</p>}>
        <div class={styles.list}>
          <For each={props.friends}>
            {(friend) => (
              <button
                type="button"
                class={styles.friend}
                disabled={pending() !== undefined}
                onClick={() => void start(friend)}
              >
                <Avatar label={initialOf(friend.displayName)} src={friend.avatarUrl ?? undefined} size={sizes.avatar} />
                <span>
                  <span class={styles.name}>{friend.displayName}</span>
                  <br />
                  <span class={styles.handle}>@{friend.username}</span>
                </span>
              </button>
            )}
          </For>
        </div>
      </Show>
    </Modal>
  );
}
