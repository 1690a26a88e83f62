import { invoke } from "./ipc";

// The configured product name ("Voram") and version ("0.1.0-beta.7").
export const getName = (): Promise<string> => invoke("plugin:app|name");
export const getVersion = (): Promise<string> => invoke("plugin:app|version");
