import { VoramGraphQLError, type GraphQLErrorEntry } from "../errors";
import { timedFetch } from "../transport";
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
    const init = {
      method: "POST",
      headers: { "Content-Type": "application/json", Authorization: `Bearer ${token}` },
      body: JSON.stringify(variables === undefined ? { query: document } : { query: document, variables }),
    };
    const { status, reply } = await timedFetch(this.endpoint, init, async (response) => ({
      status: response.status,
      reply: JSON.parse(await response.text()) as unknown,
    }));
    const { data, errors } = (typeof reply === "object" && reply !== null ? reply : {}) as {
      data?: TData | null;
      errors?: unknown;
    };
    if (Array.isArray(errors) && errors.length > 0) throw new VoramGraphQLError(errors as GraphQLErrorEntry[]);
    if (data === undefined || data === null) {
      throw new VoramGraphQLError([{ message: `empty GraphQL response (status ${status})` }]);
    }
    return data;
  }
}
