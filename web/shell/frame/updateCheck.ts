// What the update prompts ask: this installation's id, the running version, and the service's
// channel and lowest supported version for them.
import { createSignal, type Accessor } from "solid-js";
import { commands, getVersion } from "../../platform";
import { documents, type GraphQLClient } from "../../sdk";

const INSTALL_ID_KEY = "voram:install-id";

export const getAppVersion = (): Promise<string> => getVersion();

/** A random id made on first use and kept for good. */
export function getInstallId(): string {
  const stored = localStorage.getItem(INSTALL_ID_KEY);
  if (stored) return stored;
  const id = crypto.randomUUID();
  localStorage.setItem(INSTALL_ID_KEY, id);
  return id;
}

function updateOs(userAgent: string): string {
  if (userAgent.includes("Mac")) return "macos";
  if (userAgent.includes("Win")) return "windows";
  return "linux";
}

export async function fetchDesktopUpdate(
  graphql: GraphQLClient,
  currentVersion: string,
): Promise<{ channel: string; minSupportedVersion: unknown }> {
  const { desktopUpdate } = await graphql.execute(documents.DesktopUpdate, {
    installId: getInstallId(),
    currentVersion,
    os: updateOs(navigator.userAgent),
    arch: "unknown",
    buildChannel: "stable",
  });
  return { channel: desktopUpdate.channel, minSupportedVersion: desktopUpdate.minSupportedVersion };
}

/** The first three numbers of a version ("0.1.0-beta.7" reads 0, 1, 0); a missing one is 0. */
function versionNumbers(version: string): number[] {
  return version
    .split("-")[0]!
    .split(".")
    .slice(0, 3)
    .map((piece) => {
      const value = parseInt(piece, 10);
      return Number.isNaN(value) ? 0 : value;
    });
}

export function isVersionBelow(current: string, minimum: string): boolean {
  const a = versionNumbers(current);
  const b = versionNumbers(minimum);
  for (let i = 0; i < 3; i++) {
    const x = a[i] ?? 0;
    const y = b[i] ?? 0;
    if (x !== y) return x < y;
  }
  return false;
}

/**
 * The restart button of both prompts: `apply` asks the program to apply the staged release (the
 * process then ends); a press while one is under way does nothing; a refusal is reported and the
 * button can be pressed again.
 */
export function createApplyAction(report: (error: unknown) => void): {
  applying: Accessor<boolean>;
  apply: () => Promise<void>;
} {
  const [applying, setApplying] = createSignal(false);
  const apply = async () => {
    if (applying()) return;
    setApplying(true);
    try {
      await commands.applyUpdate();
    } catch (error) {
      report(error);
      setApplying(false);
    }
  };
  return { applying, apply };
}
