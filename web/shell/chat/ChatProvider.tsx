import { createContext, useContext, type ParentProps } from "solid-js";
import { useAuth } from "../auth";
import { createChatStore, type ChatStore } from "./chatStore";

const ChatContext = createContext<ChatStore>();

/** Makes the window's chat store, which lives as long as the window's content. */
export function ChatProvider(props: ParentProps<{ store?: ChatStore }>) {
  const store =
    props.store ??
    (() => {
      const auth = useAuth();
      return createChatStore({ gateway: auth.sdk.chat, identityId: auth.identityId });
    })();
  return <ChatContext.Provider value={store}>{props.children}</ChatContext.Provider>;
}

export function useChat(): ChatStore {
  const store = useContext(ChatContext);
  if (!store) throw new Error("useChat must be used within ChatProvider");
  return store;
}
