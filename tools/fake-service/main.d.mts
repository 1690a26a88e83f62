// Types of the fake service's entry, for the TypeScript tests that start it.
export interface FakeServiceUrls {
  readonly rest: string;
  readonly graphql: string;
  readonly gateway: string;
  readonly [service: string]: string;
}

export interface LoggedRequest {
  readonly seq: number;
  readonly service: string;
  readonly method: string;
  readonly path: string;
  readonly operationName?: string;
  readonly headers: Record<string, string>;
  readonly body: unknown;
}

export interface RunningFakeService {
  readonly urls: FakeServiceUrls;
  readonly world: unknown;
  /** Writes the world to the options' worldFile, when one was given. */
  save(): void;
  close(): Promise<void>;
}

export function startFakeService(options?: {
  portOffset?: number;
  ephemeral?: boolean;
  jwtSecret?: string;
  /** Read at start when it is there; written by save(). */
  worldFile?: string;
}): Promise<RunningFakeService>;
