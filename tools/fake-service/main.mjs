/**
 * The fake of the Voram service, for the web tests, the end-to-end tests and the run command.
 * One small program; each concern is one module:
 *
 *   main.mjs        starts the services below and owns the shared world (this file)
 *   http.mjs        loopback listeners, CORS, the error envelope, router and request pipeline
 *   store.mjs       the in-memory world, seeded small but believable
 *   tokens.mjs      access tokens (HS256 JWTs, subject = user id) and rotating refresh tokens
 *   control.mjs     the request log and scripted failures, under the test-only routes /__test/
 *   rest.mjs        the REST API under /v1/                     http://localhost:4010
 *   passkeys.mjs    passkey sign-in under /v1/passkeys/ (on the REST port), verified with
 *                   @simplewebauthn/server
 *   graphql.mjs     the GraphQL endpoint /graphql over the      http://localhost:4020
 *                   schema in schema.graphql
 *   storage.mjs     pre-signed upload storage under /storage/   http://localhost:4010
 *                   and the upload mutations
 *   gateway.mjs     the realtime gateway /ws                    ws://localhost:4050
 *
 * A new service (a socket gateway, upload storage, ...) is one more module and one more entry in
 * `SERVICES`; new REST routes register in `registerRestRoutes`' style on the REST router.
 *
 * Ports: the defaults above, all moved by `--port-offset=N` (or FAKE_SERVICE_PORT_OFFSET), or
 * free ports picked by the system with `--ephemeral`. With `--world=FILE` the world is read from
 * FILE at start (when it is there) and written to it when the fake stops (saved-world.mjs). Tests in the same process call
 * `startFakeService({ ephemeral: true })` and read `urls`. When run as a program it prints one
 * line "fake-service ready {json of urls}" once every service listens, and stops on SIGINT/SIGTERM.
 *
 * Test-only routes on the REST port: GET /__test/requests?since=N (the log, secrets redacted),
 * POST /__test/failures {service, method?, path?, operationName?, times?, and status with body? or
 * text?, or stall: true, or drop: "before" | "after"} (DELETE drops those not yet used),
 * POST /__test/reset (the seeded world again, log and failures cleared), POST /__test/session
 * {user_id} (tokens for any seeded user), POST /__test/storage {chunkSize} (the upload part size),
 * POST /__test/gateway {action, ...} (events, Reconnect, InvalidSession, drops, heartbeat
 * acknowledgements and refused connections: see gateway.mjs), POST /__test/feed {moments, videoEvery} (more
 * Moments to page through). Pictures and videos are answered under /media/ (media.mjs).
 */
import { pathToFileURL } from "node:url";
import { createControl, registerControlRoutes } from "./control.mjs";
import { createHandler, createRouter, listenLoopback } from "./http.mjs";
import { registerGatewayControlRoutes, startGateway } from "./gateway.mjs";
import { registerFeedControlRoutes } from "./feed.mjs";
import { registerGraphQLRoutes } from "./graphql.mjs";
import { registerMediaRoutes } from "./media.mjs";
import { registerPasskeyRoutes } from "./passkeys.mjs";
import { registerRestRoutes } from "./rest.mjs";
import { createStorage, registerStorageControlRoutes, uploadResolvers, withStorage } from "./storage.mjs";
import { readSavedWorld, saveWorld } from "./saved-world.mjs";
import { seedStore } from "./store.mjs";
import { createTokens } from "./tokens.mjs";

const SERVICES = [
  {
    name: "rest",
    port: 4010,
    scheme: "http",
    start(world, port) {
      const router = createRouter();
      registerControlRoutes(router, world);
      registerRestRoutes(router);
      registerPasskeyRoutes(router);
      registerStorageControlRoutes(router);
      registerGatewayControlRoutes(router);
      registerFeedControlRoutes(router);
      registerMediaRoutes(router);
      return listenLoopback(withStorage(world, createHandler("rest", router, world)), port);
    },
  },
  {
    name: "graphql",
    port: 4020,
    scheme: "http",
    start(world, port) {
      const router = createRouter();
      registerGraphQLRoutes(router, uploadResolvers);
      return listenLoopback(createHandler("graphql", router, world), port);
    },
  },
  { name: "gateway", port: 4050, scheme: "ws", start: (world, port) => startGateway(world, port) },
];

export async function startFakeService({ portOffset = 0, ephemeral = false, jwtSecret, worldFile } = {}) {
  const saved = worldFile ? readSavedWorld(worldFile) : null;
  const world = {
    store: saved?.store ?? seedStore(),
    tokens: createTokens(saved?.tokens ?? (jwtSecret ? { secret: jwtSecret } : {})),
    control: createControl(),
    storage: createStorage(),
    oauth: { requests: new Map(), handoffs: new Map() },
    urls: {},
    resetWorld() {
      world.store = seedStore();
      world.tokens.reset();
      world.control.reset();
      world.storage.reset();
      world.gateway?.reset();
      world.oauth.requests.clear();
      world.oauth.handoffs.clear();
    },
  };
  const running = [];
  try {
    for (const service of SERVICES) {
      const listener = await service.start(world, ephemeral ? 0 : service.port + portOffset);
      running.push(listener);
      world.urls[service.name] = `${service.scheme}://localhost:${listener.port}`;
    }
  } catch (error) {
    await Promise.all(running.map((listener) => listener.close()));
    throw error;
  }
  return {
    urls: world.urls,
    world,
    save: () => worldFile && saveWorld(worldFile, world),
    close: () => Promise.all(running.map((listener) => listener.close())).then(() => undefined),
  };
}

function optionsFromCommandLine(args, env) {
  let portOffset = Number(env.FAKE_SERVICE_PORT_OFFSET ?? 0);
  let ephemeral = false;
  let worldFile;
  for (const arg of args) {
    if (arg === "--ephemeral") ephemeral = true;
    else if (arg.startsWith("--world=")) worldFile = arg.slice("--world=".length);
    else if (arg.startsWith("--port-offset=")) portOffset = Number(arg.slice("--port-offset=".length));
    else throw new Error(`unknown argument ${arg}`);
  }
  if (!Number.isInteger(portOffset)) throw new Error("the port offset must be an integer");
  return { portOffset, ephemeral, worldFile };
}

if (import.meta.url === pathToFileURL(process.argv[1] ?? "").href) {
  const service = await startFakeService(optionsFromCommandLine(process.argv.slice(2), process.env)).catch((error) => {
    // A taken port is the one failure a user meets (a second run, another program there): one
    // line that names it, not a stack trace.
    if (error.code !== "EADDRINUSE") throw error;
    console.error(
      `fake-service: port ${error.port} is already in use (another run, or another program listening there)`,
    );
    process.exit(1);
  });
  console.log(`fake-service ready ${JSON.stringify(service.urls)}`);
  const stop = () => {
    try {
      service.save();
    } catch (error) {
      console.error(`fake-service: the world could not be saved: ${error.message}`);
    }
    return service.close().then(() => process.exit(0));
  };
  process.once("SIGINT", stop);
  process.once("SIGTERM", stop);
}
