import { VoramGraphQLError, type GraphQLErrorEntry } from "../errors";
import type { Document } from "./fragments";

/** Yields the current access token, or fails (the service client's fails when none is held). */
export type TokenProvider = () => string | Promise<string>;

export class GraphQLClient {
  constructor(
    readonly endpoint: string,
    private readonly tokenProvider: TokenProvider,
  ) {}

  /**
   * Sends one document and answers the reply's `data`. The HTTP status is not examined: an
   * `errors` list fails the call even beside `data`, and a reply without `data` fails too.
   */
  async execute<TData, TVariables>(document: Document<TData, TVariables>, variables?: TVariables): Promise<TData> {
    const token = await this.tokenProvider();
    const response = await fetch(this.endpoint, {
      method: "POST",
      headers: { "Content-Type": "application/json", Authorization: `Bearer ${token}` },
      body: JSON.stringify(variables === undefined ? { query: document } : { query: document, variables }),
    });
    const reply: unknown = JSON.parse(await response.text());
    const { data, errors } = (typeof reply === "object" && reply !== null ? reply : {}) as {
      data?: TData | null;
      errors?: unknown;
    };
    if (Array.isArray(errors) && errors.length > 0) throw new VoramGraphQLError(errors as GraphQLErrorEntry[]);
    if (data === undefined || data === null) {
      throw new VoramGraphQLError([{ message: `empty GraphQL response (status ${response.status})` }]);
    }
    return data;
  }
}
