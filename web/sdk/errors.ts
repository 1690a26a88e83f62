/** A REST call the service answered with a status outside 200-299. Callers branch on `code`. */
export class VoramApiError extends Error {
  override readonly name = "VoramApiError";

  constructor(
    readonly status: number,
    readonly code: string,
    message: string,
  ) {
    super(message);
  }
}

/** A GraphQL reply that carried errors, or no data at all. */
export class VoramGraphQLError extends Error {
  override readonly name = "VoramGraphQLError";

  constructor(readonly errors: ReadonlyArray<GraphQLErrorEntry>) {
    super(errors[0]?.message ?? "GraphQL request failed");
  }
}

export interface GraphQLErrorEntry {
  readonly message: string;
  readonly [member: string]: unknown;
}

/** The gateway refused a command: it was not carried out. */
export class GatewayCommandError extends Error {
  override readonly name = "GatewayCommandError";
}

/**
 * An answer without the shape the client relies on. It fails like a lost answer: the request may
 * have been carried out, so nothing is retried blindly.
 */
export class MalformedReplyError extends Error {
  override readonly name = "MalformedReplyError";
}

/** The client's own failures: missing tokens, a refused argument, a development call gone wrong. */
export class VoramSDKError extends Error {
  override readonly name: string = "VoramSDKError";
}

/** An upload that failed; `cause` is the last attempt's failure when a PUT ran out of retries. */
export class UploadError extends Error {
  override readonly name = "UploadError";

  constructor(message: string, options?: { cause?: unknown }) {
    super(message, options);
  }
}
