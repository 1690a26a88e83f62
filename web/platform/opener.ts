import { invoke } from "./ipc";

// Opens an http, https, mailto or tel address in the desktop's default handler.
export const openUrl = (url: string): Promise<void> => invoke("plugin:opener|open_url", { url });
