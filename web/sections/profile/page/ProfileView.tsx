// The profile section's content: a stack of screens over the signed-in user's own profile, the
// profile of the screen on top, and the page with its header, tab content and people list.
import { lazy, Match, Show, Suspense, Switch } from "solid-js";
import ChevronLeft from "lucide-solid/icons/chevron-left";
import { css } from "../../../../styled-system/css";
import { currentLocale, m } from "../../../i18n";
import { useAuth } from "../../../shell/auth";
import { LoadView } from "../../../ui/LoadView";
import { useWorkspace } from "../../../shell/workspace/useWorkspace";
import { ProfileCards } from "../cards/ProfileCards";
import { PostsGrid } from "./PostsGrid";
import { postsApi } from "./postsStore";
import { GameProfileScreen, LevelXpScreen } from "../screens/ProfileScreens";
import { screensApi } from "../screens/screenModel";
import { PeoplePanel } from "./PeoplePanel";
import { ProfileHeader } from "./ProfileHeader";
import { createProfileStore, profileApi, type ProfileApi, type ProfileTab } from "./profileStore";
import { profileEditApi } from "../dialogs/profileEditing";
import { accountsApi } from "../dialogs/accountsStore";
import { reportApi } from "../dialogs/reportStore";

const EditProfileDialog = lazy(() =>
  import("../dialogs/EditProfileDialog").then((mod) => ({ default: mod.EditProfileDialog })),
);
const FavoriteGamesDialog = lazy(() =>
  import("../dialogs/FavoriteGamesDialog").then((mod) => ({ default: mod.FavoriteGamesDialog })),
);
const ConnectedAccountsDialog = lazy(() => import("../dialogs/ConnectedAccountsDialog"));
const ReportDialog = lazy(() => import("../dialogs/ReportDialog"));

const styles = {
  state: css({
    padding: "48px 32px",
    display: "flex",
    flexDirection: "column",
    alignItems: "flex-start",
    gap: "12px",
    color: "onSurfaceMuted",
  }),
  failure: css({
    margin: 0,
    maxWidth: "68ch",
    whiteSpace: "pre-wrap",
    fontFamily: "monospace",
    fontSize: "0.82rem",
    color: "onSurface",
  }),
  page: css({ display: "flex", minHeight: "100%" }),
  main: css({ flex: 1, minWidth: 0, position: "relative" }),
  back: css({
    position: "absolute",
    top: "12px",
    left: "12px",
    zIndex: 1,
    display: "inline-flex",
    alignItems: "center",
    gap: "4px",
    padding: "6px 12px 6px 8px",
    border: "none",
    borderRadius: "10px",
    background: "surfaceElevated",
    color: "onSurface",
    fontWeight: 600,
    cursor: "pointer",
  }),
};

export function ProfileView(props: { api?: ProfileApi }) {
  const auth = useAuth();
  const workspace = useWorkspace();
  const api = props.api ?? profileApi(auth.sdk);
  const posts = postsApi(auth.sdk.graphql);
  const screens = screensApi(auth.sdk.graphql);
  const editApi = profileEditApi(auth.sdk.graphql);
  const store = createProfileStore({ api, identityId: () => auth.identityId() });
  const closeDialog = () => store.setDialog(null);

  return (
    <LoadView
      load={store.load()}
      class={styles.state}
      loading={m.progress.loading()}
      loadingRole="status"
      failed={m.progress.failed()}
      failedRole="alert"
      detail={(text) => <pre class={styles.failure}>{text}</pre>}
      retry={() => void store.reload()}
    >
      {() => (
        <Switch>
          <Match when={store.top().screen === "levelXp" && store.profile()}>
            {(profile) => (
              <LevelXpScreen profile={profile()} api={screens} locale={currentLocale()} onBack={store.pop} />
            )}
          </Match>
          <Match when={store.topGame()}>
            {(game) => (
              <GameProfileScreen
                game={game()}
                self={store.self()}
                api={screens}
                locale={currentLocale()}
                onBack={store.pop}
              />
            )}
          </Match>
          <Match when={store.profile()}>
            {(profile) => (
              <div class={styles.page}>
                <div class={styles.main}>
                  <Show when={store.canGoBack()}>
                    <button type="button" class={styles.back} onClick={() => store.pop()}>
                      <ChevronLeft size={16} aria-hidden="true" />
                      {m.profile.back()}
                    </button>
                  </Show>
                  <ProfileHeader
                    profile={profile()}
                    self={store.self()}
                    tab={store.tab()}
                    following={store.following()}
                    followPending={store.followPending()}
                    onTab={store.setTab}
                    onPeople={store.setPeople}
                    onToggleFollow={() => void store.toggleFollow()}
                    onReport={() => store.setDialog("report")}
                    onEdit={() => store.setDialog("edit")}
                    onSettings={() => store.setDialog("edit")}
                  />
                  <Show when={store.tab() !== "profile" && (store.tab() as Exclude<ProfileTab, "profile">)}>
                    {(tab) => <PostsGrid userId={profile().id} tab={tab()} api={posts} />}
                  </Show>
                  <Show when={store.tab() === "profile"}>
                    <ProfileCards
                      profile={profile()}
                      self={store.self()}
                      onFullStats={() => store.push({ screen: "levelXp", userId: profile().id })}
                      onOpenGame={(gameId) => store.push({ screen: "gameProfile", userId: profile().id, gameId })}
                      onEditFavorites={() => store.setDialog("favorites")}
                      onSeeAccounts={() => store.setDialog("accounts")}
                      onPostFlare={() => workspace.openSection("flare")}
                      onFindFlares={() => workspace.openSection("flare")}
                      onSeeCircles={() => workspace.openSection("circles")}
                    />
                  </Show>
                </div>
                <Show when={store.people()}>
                  {(list) => (
                    <PeoplePanel
                      userId={profile().id}
                      list={list()}
                      api={api}
                      onOpenProfile={store.openProfile}
                      onBack={() => store.setPeople(null)}
                    />
                  )}
                </Show>
                {/* A dialog's code loads inside its own boundary: the page stays while it comes. */}
                <Suspense>
                  <Switch>
                    <Match when={store.dialog() === "edit"}>
                      <EditProfileDialog
                        profile={profile()}
                        api={editApi}
                        onClose={closeDialog}
                        onSaved={() => void store.reload()}
                      />
                    </Match>
                    <Match when={store.dialog() === "favorites"}>
                      <FavoriteGamesDialog
                        favoriteGames={profile().favoriteGames}
                        api={editApi}
                        onClose={closeDialog}
                        onSaved={() => void store.reload()}
                      />
                    </Match>
                    <Match when={store.dialog() === "accounts"}>
                      <ConnectedAccountsDialog
                        connections={profile().connections ?? []}
                        api={accountsApi(auth.sdk)}
                        onClose={closeDialog}
                        onChanged={() => void store.reload()}
                      />
                    </Match>
                    <Match when={store.dialog() === "report"}>
                      <ReportDialog
                        userId={profile().id}
                        username={profile().username ?? ""}
                        report={reportApi(auth.sdk.graphql)}
                        onClose={closeDialog}
                      />
                    </Match>
                  </Switch>
                </Suspense>
              </div>
            )}
          </Match>
        </Switch>
      )}
    </LoadView>
  );
}
