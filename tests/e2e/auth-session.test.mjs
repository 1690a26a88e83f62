// The sign-in life cycle in the real program against tools/fake-service: the browser sign-in
// completed through a real second launch with the callback link, the session in the real Secret
// Service, its restore with one rotating refresh at the next start, an offline start that says so,
// keeps it and restores it once the service answers, a panel window fed with the token through "auth:request", and sign-out everywhere.
// The test plays the browser: it follows the authorisation address the program handed to the
// desktop, and launches the program again with the callback address the fake redirects to.
import { after, before, describe, it } from "node:test";
import assert from "node:assert/strict";
import { rmSync } from "node:fs";
import { secondLaunch, startProgram, waitFor } from "./lib/driver.mjs";
import { startFakeOnBuildPorts, VIEWER_ID, waitForPhase } from "./lib/session.mjs";

let fake;
let program;
let home;

before(async () => {
  fake = await startFakeOnBuildPorts();
});

after(async () => {
  await program?.close({ keepHome: true });
  await fake?.close();
  if (home) rmSync(home.home, { recursive: true, force: true, maxRetries: 10 });
});

const refreshes = async () => {
  const { requests } = await (await fetch(`${fake.urls.rest}/__test/requests`)).json();
  return requests.filter((r) => r.path === "/v1/token/refresh").length;
};
const stored = async () => (await program.invoke("session_load", {})).ok;
const held = () =>
  program.execute(
    "return { refresh: __voramAuth.sdk.getRefreshToken(), device: __voramAuth.sdk.getDeviceId(), identity: __voramAuth.identityId() }",
  );

const loadingText = () => program.execute("return document.querySelector('main [role=status]')?.textContent ?? null");

async function scriptFailure(failure) {
  const response = await fetch(`${fake.urls.rest}/__test/failures`, {
    method: "POST",
    headers: { "Content-Type": "application/json" },
    body: JSON.stringify(failure),
  });
  assert.ok(response.ok, `scripted failure: ${response.status}`);
}

async function restart() {
  await program.close({ keepHome: true });
  program = await startProgram({ home });
}

describe("signing in and keeping the session", () => {
  it("signs in through the browser and the callback link, and keeps the session in the keyring", async () => {
    program = await startProgram();
    home = program.home;
    await waitForPhase(program, "signedOut");
    assert.equal(await stored(), null);

    await program.execute(`
      window.__signIn = __voramAuth.sdk.loginWithOAuth("discord", __voramAuth.oauthRedirectUri, { deviceType: "desktop" })
        .then(() => __voramAuth.completeSignIn())
        .then(() => "done", (e) => "failed: " + e.message);`);
    const [authUrl] = await waitFor(() => program.openedUrls().length > 0 && program.openedUrls(), {
      what: "the authorisation page to be opened",
    });
    assert.match(authUrl, /\/oauth\/authorize\?request=/);
    const callback = (await fetch(authUrl, { redirect: "manual" })).headers.get("location");
    assert.match(callback, /^voram:\/\/oauth\/callback\?handoff=/);
    const launch = await secondLaunch(program, [callback]);
    assert.equal(launch.code, 0, launch.output);

    await waitForPhase(program, "ready");
    assert.equal(await program.executeAsync("window.__signIn.then(arguments[0])"), "done");
    const tokens = await held();
    assert.equal(tokens.identity, VIEWER_ID);
    assert.deepEqual(await stored(), { refresh_token: tokens.refresh, device_id: tokens.device });
  });

  it("restores the session at the next start with one refresh and stores the rotated token", async () => {
    const before = await stored();
    const refreshesBefore = await refreshes();
    await restart();
    await waitForPhase(program, "ready");
    assert.equal(await refreshes(), refreshesBefore + 1);
    const tokens = await held();
    assert.notEqual(tokens.refresh, before.refresh_token);
    assert.equal(tokens.device, before.device_id);
    await waitFor(async () => (await stored()).refresh_token === tokens.refresh, {
      what: "the rotated token to be stored",
    });
  });

  it("says the service cannot be reached at start, keeps the session and restores it once the service answers", async () => {
    const before = await stored();
    await scriptFailure({ service: "rest", path: "/v1/token/refresh", drop: "before", times: 1000 });
    await restart();
    await waitFor(() => loadingText().then((t) => t === "Can't reach Voram right now. Trying again…"), {
      what: "the unreachable notice",
      timeout: 60000,
    });
    assert.equal(await program.execute("return document.documentElement.dataset.phase"), "checking");
    assert.deepEqual(await stored(), before);
    await fetch(`${fake.urls.rest}/__test/failures`, { method: "DELETE" });
    await waitForPhase(program, "ready");
    assert.equal((await held()).identity, VIEWER_ID);
  });

  it("gives up a kept session only when the returning service refuses it", async () => {
    const urls = fake.urls;
    await fake.close();
    fake = null;
    await restart();
    await waitFor(() => loadingText().then((t) => t?.startsWith("Can't reach Voram")), {
      what: "the unreachable notice",
      timeout: 60000,
    });
    assert.notEqual(await stored(), null);
    // The service is back (an empty world): the kept token is refused there, which clears it,
    // without another start.
    fake = await startFakeOnBuildPorts();
    assert.deepEqual(fake.urls, urls);
    await waitForPhase(program, "signedOut");
    assert.equal(await stored(), null);
  });

  it("feeds a panel window the token and closes it at sign-out, clearing the session", async () => {
    // A fresh sign-in on the restarted fake, completed the same way as above.
    await restart();
    await waitForPhase(program, "signedOut");
    assert.equal(await stored(), null, "the refused session is cleared");
    const opened = program.openedUrls().length;
    await program.execute(
      `__voramAuth.sdk.loginWithOAuth("google", __voramAuth.oauthRedirectUri).then(() => __voramAuth.completeSignIn());`,
    );
    const authUrl = await waitFor(() => program.openedUrls()[opened], { what: "the authorisation page to be opened" });
    await secondLaunch(program, [(await fetch(authUrl, { redirect: "manual" })).headers.get("location")]);
    await waitForPhase(program, "ready");

    const main = await program.windowHandle();
    assert.deepEqual(await program.invoke("open_panel_window", { instanceId: "9a7b", section: "home" }), { ok: null });
    const panel = await waitFor(async () => (await program.windowHandles()).find((h) => h !== main), {
      what: "the panel window",
    });
    await program.switchTo(panel);
    await program.pageLoaded();
    assert.equal(await program.execute("return window.__VORAM_WINDOW__.label"), "panel-home__9a7b");
    await waitFor(() => program.execute("return __voramAuth.phase() === 'ready'"), {
      what: "the panel to get the token",
    });
    const panelToken = await program.execute(
      "return [__voramAuth.sdk.accessToken, __voramAuth.identityId(), __voramAuth.sdk.getRefreshToken()]",
    );
    await program.switchTo(main);
    const mainToken = await program.execute("return __voramAuth.sdk.accessToken");
    assert.deepEqual(panelToken, [mainToken, VIEWER_ID, ""]);

    await program.executeAsync("__voramAuth.signOut().then(arguments[0])");
    await waitFor(async () => (await program.windowHandles()).length === 1, { what: "the panel window to close" });
    assert.equal(await stored(), null);
    assert.equal(await program.execute("return document.documentElement.dataset.phase"), "signedOut");
  });
});
