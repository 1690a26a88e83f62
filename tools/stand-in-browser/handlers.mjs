// The desktop's handlers for a development run, in the run's own XDG folders (never the user's):
// the program for voram:// links, and the stand-in browser (browser.mjs) for http, https, mailto
// and tel. The program opens addresses and receives links through the desktop as it would when
// installed; GIO picks these handlers from $XDG_CONFIG_HOME/mimeapps.list and the desktop entries
// in $XDG_DATA_HOME/applications.
//
//   node tools/stand-in-browser/handlers.mjs <program>    (the folders from the environment)
import { mkdirSync, writeFileSync } from "node:fs";
import { dirname, join, resolve } from "node:path";
import { fileURLToPath, pathToFileURL } from "node:url";

const browser = join(dirname(fileURLToPath(import.meta.url)), "browser.mjs");

// One argument of an Exec line: quoted, with the quoting's and the key file's escapes. GLib looks
// for the program before it expands "%%", so a path with "%" in it cannot be started at all.
function execArgument(text) {
  if (/[\n\r%]/.test(text)) throw new Error(`a desktop entry cannot start ${JSON.stringify(text)}`);
  return `"${text.replace(/[\\"`$]/g, "\\$&")}"`.replace(/\\/g, "\\\\");
}

function desktopEntry(name, command, schemes) {
  return [
    "[Desktop Entry]",
    "Type=Application",
    `Name=${name}`,
    `Exec=${command.map(execArgument).join(" ")} %u`,
    `MimeType=${schemes.map((s) => `x-scheme-handler/${s};`).join("")}`,
    "NoDisplay=true",
    "",
  ].join("\n");
}

/** Registers `program` for voram:// and the stand-in browser for the rest, in these folders. */
export function registerRunHandlers({ dataHome, configHome, program, node = process.execPath }) {
  const handlers = [
    { id: "voram-run-program.desktop", name: "Voram (this run)", command: [resolve(program)], schemes: ["voram"] },
    {
      id: "voram-run-browser.desktop",
      name: "Stand-in browser",
      command: [node, browser],
      schemes: ["http", "https", "mailto", "tel"],
    },
  ];
  mkdirSync(join(dataHome, "applications"), { recursive: true });
  mkdirSync(configHome, { recursive: true });
  for (const h of handlers)
    writeFileSync(join(dataHome, "applications", h.id), desktopEntry(h.name, h.command, h.schemes));
  const defaults = handlers.flatMap((h) => h.schemes.map((s) => `x-scheme-handler/${s}=${h.id}`));
  writeFileSync(join(configHome, "mimeapps.list"), `[Default Applications]\n${defaults.join("\n")}\n`);
}

if (import.meta.url === pathToFileURL(process.argv[1] ?? "").href) {
  const [program] = process.argv.slice(2);
  const { XDG_DATA_HOME: dataHome, XDG_CONFIG_HOME: configHome } = process.env;
  if (!program || !dataHome || !configHome) {
    console.error("usage: XDG_DATA_HOME=… XDG_CONFIG_HOME=… node handlers.mjs <program>");
    process.exit(2);
  }
  registerRunHandlers({ dataHome, configHome, program });
}
