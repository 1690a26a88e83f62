// End-to-end helper: the real program already signed in as a user of tools/fake-service.
//
//   import { startSignedIn, VIEWER_ID, NEWCOMER_ID } from "./lib/session.mjs";
//   const { program, fake, session } = await startSignedIn();           // Ada, phase "ready"
//   const newcomer = await startSignedIn({ userId: NEWCOMER_ID });      // phase "onboarding"
//   try { ... } finally { await program.close(); await fake.close(); }
//
// The fake service listens on the fixed ports the test build talks to (scripts/test-env.sh gives
// every run a private network, so runs of several checkouts do not meet). The session is a real
// one of the fake: saved with session_save in the real Secret Service, then the page loads again
// and the main window restores it at start with one refresh, as after a restart.
//
//   startFakeOnBuildPorts()             the fake alone (for tests that start signed out)
//   waitForPhase(program, phase)        waits until the main window's page is in that phase
//                                       ("checking", "unavailable", "signedOut", "onboarding", "ready")
//   dismissIntro(program)               ends the start-up intro with a key press
//   startInWorkspace({ fake, home, settle })  signed in (or restarted from `home`) in the workspace
//
// startSignedIn options: userId (default the seeded viewer), fake (a running fake to reuse),
// and every startProgram option (args, env, home, ...).
import { startFakeService } from "../../../tools/fake-service/main.mjs";
import { startProgram, waitFor } from "./driver.mjs";

export const VIEWER_ID = "aaaaaaaa-0000-4000-8000-000000000001";
export const NEWCOMER_ID = "aaaaaaaa-0000-4000-8000-000000000007";

/** The fake service on the ports the test build was configured with. */
export function startFakeOnBuildPorts() {
  return startFakeService({ portOffset: 0 });
}

/** A fresh session of the fake for `userId`: { access_token, refresh_token, device_id }. */
export async function fakeSession(fake, userId = VIEWER_ID) {
  const response = await fetch(`${fake.urls.rest}/__test/session`, {
    method: "POST",
    headers: { "Content-Type": "application/json" },
    body: JSON.stringify({ user_id: userId, device_type: "desktop" }),
  });
  if (!response.ok) throw new Error(`the fake refused a session for ${userId}: ${response.status}`);
  return response.json();
}

// A restore on a loaded two-core machine can take well over 30 s; a timeout names the phase last seen.
export async function waitForPhase(program, phase, options = {}) {
  let seen = null;
  try {
    return await waitFor(
      async () => (seen = await program.execute("return document.documentElement.dataset.phase ?? null")) === phase,
      {
        what: `the phase ${phase}`,
        timeout: 60000,
        ...options,
      },
    );
  } catch (error) {
    error.message += ` (last seen: ${seen})`;
    throw error;
  }
}

/** A key press ends the intro at once; resolves once it is gone. */
export async function dismissIntro(program) {
  await program.session("POST", "/actions", {
    actions: [
      {
        type: "key",
        id: "keyboard",
        actions: [
          { type: "keyDown", value: "\uE00C" },
          { type: "keyUp", value: "\uE00C" },
        ],
      },
    ],
  });
  await program.session("DELETE", "/actions");
  await waitFor(() => program.execute("return !document.querySelector('[data-intro]')"), { what: "the intro to end" });
}

export async function startSignedIn({ userId = VIEWER_ID, fake: given, ...options } = {}) {
  const fake = given ?? (await startFakeOnBuildPorts());
  let program;
  try {
    program = await startProgram(options);
    // The first page must have finished its own start (signed out, or restored a session an
    // earlier test left in the keyring) before a new session is stored; otherwise it may find the
    // new session and spend its one-time refresh token, and the reloaded page's restore is refused.
    await waitFor(
      () => program.execute("const p = document.documentElement.dataset.phase; return !!p && p !== 'checking'"),
      {
        what: "the first page's start",
        timeout: 60000,
      },
    );
    const session = await fakeSession(fake, userId);
    const saved = await program.invoke("session_save", {
      refreshToken: session.refresh_token,
      deviceId: session.device_id,
    });
    if (saved.error) throw new Error(`session_save failed: ${saved.error}`);
    await program.session("POST", "/refresh", {});
    await program.pageLoaded();
    await waitForPhase(program, userId === NEWCOMER_ID ? "onboarding" : "ready");
    return { program, fake, session };
  } catch (error) {
    await program?.close();
    if (!given) await fake.close();
    throw error;
  }
}

/**
 * The seeded viewer's program in the workspace: a new run signed in, or (with `home`) a restart of
 * an earlier run's folders restoring its session; `settle(program)` then waits for what the test
 * needs. The program is closed when either fails.
 */
export async function startInWorkspace({ fake, home, settle }) {
  let program;
  if (home) {
    program = await startProgram({ home });
    await waitForPhase(program, "ready");
  } else {
    ({ program } = await startSignedIn({ fake }));
  }
  try {
    await settle(program);
    return program;
  } catch (error) {
    await program.close();
    throw error;
  }
}
