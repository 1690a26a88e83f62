import { catalogue } from "./catalogue";
import { currentLocale } from "./locale";

type Catalogue = typeof catalogue;

/** The names of the {inputs} in a message text. */
export type InputNames<Text extends string> = Text extends `${string}{${infer Name}}${infer Rest}`
  ? Name | InputNames<Rest>
  : never;

export type MessageOptions = { locale?: string };

type Message<Text extends string> = [InputNames<Text>] extends [never]
  ? (inputs?: Record<string, never>, options?: MessageOptions) => string
  : (inputs: Record<InputNames<Text>, string | number>, options?: MessageOptions) => string;

export type Messages = {
  [Screen in keyof Catalogue]: {
    [Key in keyof Catalogue[Screen]]: Message<
      Catalogue[Screen][Key] extends readonly [infer En extends string, string] ? En : never
    >;
  };
};

const placeholder = /\{(\w+)\}/g;

/** Puts each input in place of its {name}, as given; one pass, so inputs are never re-read. */
export function fillInputs(text: string, inputs: Record<string, string | number> = {}): string {
  return text.replace(placeholder, (whole, name: string) =>
    Object.hasOwn(inputs, name) ? String(inputs[name]) : whole,
  );
}

function compile([english, german]: readonly [string, string]) {
  return (inputs?: Record<string, string | number>, options?: MessageOptions) =>
    fillInputs((options?.locale ?? currentLocale()) === "en" ? english : german, inputs);
}

/**
 * Every message of the catalogue as a function of its inputs and an optional locale that
 * overrides the one in force: English for "en", German for any other locale.
 */
export const m = Object.fromEntries(
  Object.entries(catalogue).map(([screen, texts]) => [
    screen,
    Object.fromEntries(Object.entries(texts).map(([key, pair]) => [key, compile(pair)])),
  ]),
) as Messages;
