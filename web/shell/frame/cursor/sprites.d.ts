declare module "virtual:cursor-sprites" {
  /** Image addresses of the full cursor pictures, by sprite name. */
  export const base: Record<string, string>;
  /** Image addresses of the accent masks, by sprite name. */
  export const accent: Record<string, string>;
}
