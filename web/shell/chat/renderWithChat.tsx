// Test support: a section's view rendered as the section host shows it, with the window's auth and
// chat stores around it and a loading boundary, whose "Loading…" stands in for the whole view when
// the view reads something still loading.
import { createRoot, Suspense, type JSX } from "solid-js";
import { render } from "solid-js/web";
import { AuthProvider, type AuthStore } from "../auth";
import { createChatStore, type ChatStore } from "./chatStore";
import { ChatProvider } from "./ChatProvider";
import type { FakeGateway } from "./testing";

export function renderWithChat(
  view: () => JSX.Element,
  options: { gateway: FakeGateway; identityId: string },
): { host: HTMLElement; chat: ChatStore; dispose: () => void } {
  const chat = createRoot(() => createChatStore({ gateway: options.gateway, identityId: () => options.identityId }));
  const auth = { identityId: () => options.identityId, sdk: {}, dispose() {} } as unknown as AuthStore;
  const host = document.body.appendChild(document.createElement("div"));
  const dispose = render(
    () => (
      <AuthProvider store={auth}>
        <ChatProvider store={chat}>
          <Suspense fallback={<p>Loading…</p>}>{view()}</Suspense>
        </ChatProvider>
      </AuthProvider>
    ),
    host,
  );
  return { host, chat, dispose };
}
