export { GraphQLClient, type TokenProvider } from "./client";
export type { Document } from "./fragments";
export * as documents from "./documents";
export * from "./wrappers";
export * from "./enums";
export type * from "./types";
