export { availableLocales, baseLocale, changeLocale, currentLocale, type Locale } from "./locale";
export { m, type Messages, type MessageOptions } from "./messages";
