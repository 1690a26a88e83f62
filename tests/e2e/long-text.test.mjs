// Service text of any length keeps the screens usable: a circle named with 3,000 characters
// without a break leaves the tabs and the composer in view and nothing scrolls sideways; a name
// with a right-to-left override cannot reorder the text beside it; a member whose name is too long
// for the row keeps the owner's badge in view, wide, in a narrow panel and in German.
import { after, before, it } from "node:test";
import assert from "node:assert/strict";
import { waitFor } from "./lib/driver.mjs";
import { dismissIntro, startSignedIn, VIEWER_ID } from "./lib/session.mjs";
import { find, openPanelWindow, press } from "./lib/ui.mjs";

let fake;
let program;
let session;

before(async () => {
  ({ program, fake, session } = await startSignedIn());
  await dismissIntro(program);
});

after(async () => {
  await program?.close();
  await fake?.close();
});

async function graphql(query, variables) {
  const response = await fetch(`${fake.urls.graphql}/graphql`, {
    method: "POST",
    headers: { "Content-Type": "application/json", Authorization: `Bearer ${session.access_token}` },
    body: JSON.stringify({ query, variables }),
  });
  const { data, errors } = await response.json();
  assert.equal(errors, undefined, JSON.stringify(errors));
  return data;
}

const exists = (selector) => program.execute("return !!document.querySelector(arguments[0])", selector);

it("a circle with a 3,000-character name keeps its tabs and composer in view", async () => {
  const { myCircles } = await graphql("query { myCircles { id ownerId } }");
  const own = myCircles.find((c) => c.ownerId === VIEWER_ID) ?? myCircles[0];
  const name = `\u202Egnp.exe${"W".repeat(3000)}`;
  await graphql("mutation ($id: UUID!, $name: String) { updateCircle(id: $id, name: $name) { id } }", {
    id: own.id,
    name,
  });

  await waitFor(() => exists('aside button[aria-label="Circles"]'), { what: "the navigation rail", timeout: 15000 });
  await program.execute("document.querySelector('aside button[aria-label=\"Circles\"]').click()");
  const row = `[data-circle-id="${own.id}"]`;
  await waitFor(() => exists(row), { what: "the circle list", timeout: 20000 });
  await program.execute("document.querySelector(arguments[0]).click()", row);
  await waitFor(() => exists("section[aria-label] form textarea"), { what: "the circle's chat", timeout: 20000 });

  const layout = await program.execute(
    `
    const inView = (el) => { const r = el.getBoundingClientRect(); return r.height > 0 && r.top >= 0 && r.bottom <= innerHeight + 1 && r.left >= 0 && r.right <= innerWidth + 1; };
    const sideways = [...document.querySelectorAll('#root *')].filter((el) => { const s = getComputedStyle(el); return s.overflowX !== 'visible' && s.overflowX !== 'hidden' && s.overflowX !== 'clip' && el.scrollWidth > el.clientWidth + 1; }).length;
    return {
      tabs: inView(document.querySelector('[role=tablist]')),
      composer: inView(document.querySelector('section[aria-label] form textarea')),
      send: inView(document.querySelector('section[aria-label] form button[type=submit]')),
      rowFits: document.querySelector(arguments[0]).scrollWidth <= document.querySelector(arguments[0]).clientWidth + 1,
      sideways,
      pageWidth: document.documentElement.scrollWidth <= innerWidth,
    };`,
    row,
  );
  assert.deepEqual(layout, { tabs: true, composer: true, send: true, rowFits: true, sideways: 0, pageWidth: true });

  // The override stays inside the name: the text after it in the same row is still read first to last.
  const isolated = await program.execute(
    "const holders = [...document.querySelectorAll('#root *')].filter((el) => [...el.childNodes].some((n) => n.nodeType === 3 && n.data.startsWith('\\u202E'))); return holders.filter((el) => getComputedStyle(el).unicodeBidi !== 'isolate').map((el) => el.outerHTML.slice(0, 120)).concat(holders.length > 1 ? [] : ['too few'])",
  );
  assert.deepEqual(isolated, []);
});

it("a member with a long name keeps the owner's badge in view, wide, in a narrow panel and in German", async () => {
  const { myCircles } = await graphql("query { myCircles { id ownerId } }");
  const own = myCircles.find((c) => c.ownerId === VIEWER_ID);
  await graphql("mutation ($name: String) { updateProfile(input: { displayName: $name }) { id } }", {
    name: `Ada ${"W".repeat(400)}`,
  });
  // Whether the badge is whole, inside its row and what the pointer meets there, and the name cut.
  const badge = () =>
    program.execute(
      `const row = document.querySelector(arguments[0]), badge = row?.querySelector('[data-role-badge]');
      if (!badge) return null;
      const b = badge.getBoundingClientRect(), r = row.getBoundingClientRect(), name = badge.previousElementSibling ?? badge.parentElement;
      return {
        text: badge.textContent,
        inRow: b.width > 0 && b.left >= r.left && b.right <= r.right + 1,
        seen: badge.contains(document.elementFromPoint(b.x + b.width / 2, b.y + b.height / 2)),
        whole: badge.scrollWidth <= badge.clientWidth + 1,
        nameCut: name.scrollWidth > name.clientWidth,
      };`,
      `[data-member-id="${VIEWER_ID}"]`,
    );
  const expected = { text: "Owner", inRow: true, seen: true, whole: true, nameCut: true };
  async function openMembers() {
    await waitFor(() => exists(`[data-circle-id="${own.id}"]`), { what: "the circle list", timeout: 20000 });
    await press(program, await find(program, { selector: `[data-circle-id="${own.id}"]` }));
    await press(program, await find(program, { role: "tab", name: /^(Members|Mitglieder)$/ }, { timeout: 20000 }));
    await waitFor(async () => (await badge())?.text === "Owner", { what: "the owner's row", timeout: 20000 });
  }
  async function reload(locale) {
    await program.execute("localStorage.setItem('voram:locale', arguments[0]); location.reload()", locale);
    await program.pageLoaded();
    await dismissIntro(program).catch(() => {});
    await waitFor(() => exists("aside button[aria-label]"), { what: "the navigation rail", timeout: 20000 });
  }

  await reload("en");
  await press(program, await find(program, { selector: 'aside button[aria-label="Circles"]' }));
  await openMembers();
  assert.deepEqual(await badge(), expected);

  await reload("de");
  await press(program, await find(program, { selector: 'aside button[aria-label="Circles"]' }));
  await openMembers();
  assert.deepEqual(await badge(), expected);

  await openPanelWindow(program, "narrow-circles", "circles");
  await openMembers();
  assert.deepEqual(await badge(), expected);
});
