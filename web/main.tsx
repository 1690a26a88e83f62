import "./styles/global.css";
import { render } from "solid-js/web";
import { currentLocale } from "./i18n/locale";
import { currentWindowLabel } from "./platform";
import { App } from "./shell/App";
import { readReturningFlag } from "./shell/returningFlag";
import { windowRole } from "./shell/windowRole";

performance.mark("voram:main-module");

const role = windowRole(currentWindowLabel());
const returning = readReturningFlag();
// Assistive technology reads the page in the language it speaks; a change of language reloads it.
document.documentElement.lang = currentLocale();
// No browser context menu in any window.
document.addEventListener("contextmenu", (event) => event.preventDefault());
if (role.kind === "unknown") console.warn("window label fits no window role; nothing is mounted");
const root = document.getElementById("root");
if (root) render(() => <App role={role} returning={returning} />, root);
