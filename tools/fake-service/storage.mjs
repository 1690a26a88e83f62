// Upload storage behind pre-signed addresses, and the GraphQL mutations that hand them out.
//
// The storage answers on the REST listener under /storage/ (an origin the page's policy already
// admits), before the JSON pipeline: bodies are bytes, up to 64 MiB. Each address carries an
// expiry and an HMAC signature over method, path and expiry; a PUT answers 200 with the body's
// MD5 as a quoted ETag, as object stores do. Scripted failures use the service name "storage".
//
// Tests set the part size with POST /__test/storage {chunkSize}: files larger than it are sent
// in parts.
import { createHash, createHmac, randomBytes, randomUUID, timingSafeEqual } from "node:crypto";
import { fail } from "./graphql.mjs";
import { HttpError, allowedOrigins, handleCors, readBytes } from "./http.mjs";

const DEFAULT_CHUNK_SIZE = 5 * 1024 * 1024;
const MAX_OBJECT = 64 * 1024 * 1024;
const ADDRESS_SECONDS = 15 * 60;

export function createStorage() {
  const secret = randomBytes(32);
  const storage = {
    chunkSize: DEFAULT_CHUNK_SIZE,
    /** Stored bodies by object path. */
    objects: new Map(),
    /** Uploads handed out and not yet completed, by upload id. */
    pending: new Map(),
    carousels: new Map(),

    /** A pre-signed PUT address for one object path. */
    presign(base, path) {
      const expires = Math.floor(Date.now() / 1000) + ADDRESS_SECONDS;
      return `${base}${path}?expires=${expires}&signature=${sign(secret, "PUT", path, expires)}`;
    },

    verify(method, path, query) {
      const expires = Number(query.get("expires"));
      const given = Buffer.from(query.get("signature") ?? "");
      const expected = Buffer.from(sign(secret, method, path, expires));
      return (
        Number.isInteger(expires) &&
        expires > Date.now() / 1000 &&
        given.length === expected.length &&
        timingSafeEqual(given, expected)
      );
    },

    reset() {
      storage.chunkSize = DEFAULT_CHUNK_SIZE;
      storage.objects.clear();
      storage.pending.clear();
      storage.carousels.clear();
    },
  };
  return storage;
}

function sign(secret, method, path, expires) {
  return createHmac("sha256", secret).update(`${method}\n${path}\n${expires}`).digest("base64url");
}

/** Puts the storage in front of another handler of the same listener. */
export function withStorage(world, next) {
  const origins = allowedOrigins();
  return async (req, res) => {
    const url = new URL(`http://localhost${req.url ?? "/"}`);
    if (!url.pathname.startsWith("/storage/")) return next(req, res);
    if (handleCors(req, res, origins)) return;
    try {
      const body = await readBytes(req, MAX_OBJECT);
      world.control.record("storage", req, url.pathname, { size: body.length }, undefined);
      if (world.control.fail("storage", req, url.pathname, undefined, res) === "done") return;
      if (req.method !== "PUT") throw new HttpError(405, "method_not_allowed", `${req.method} is not allowed here`);
      if (!world.storage.verify("PUT", url.pathname, url.searchParams)) {
        throw new HttpError(403, "signature_does_not_match", "The address is not signed or has expired");
      }
      world.storage.objects.set(url.pathname, body);
      res.writeHead(200, { ETag: `"${createHash("md5").update(body).digest("hex")}"`, "Content-Length": 0 }).end();
    } catch (error) {
      const status = error instanceof HttpError ? error.status : 500;
      if (!res.headersSent) res.writeHead(status, { "Content-Type": "text/plain" }).end(error.message);
    }
  };
}

export function registerStorageControlRoutes(router) {
  router.add("POST", "/__test/storage", ({ body, world }) => {
    if (!Number.isInteger(body?.chunkSize) || body.chunkSize < 1)
      throw new HttpError(400, "invalid_chunk_size", "chunkSize must be a positive integer");
    world.storage.chunkSize = body.chunkSize;
  });
}

const objectPath = (uploadId, partNumber) =>
  partNumber ? `/storage/${uploadId}/parts/${partNumber}` : `/storage/${uploadId}`;

function ownPending(ctx, uploadId) {
  const upload = ctx.world.storage.pending.get(uploadId);
  if (!upload || upload.userId !== ctx.viewerId) fail("upload not found", "NOT_FOUND");
  return upload;
}

function finish(ctx, uploadId, upload) {
  ctx.world.storage.pending.delete(uploadId);
  const extension = upload.contentType.startsWith("image/") ? "webp" : "bin";
  ctx.store.uploads.set(uploadId, {
    userId: ctx.viewerId,
    status: "processed",
    optimizedUrls: [`https://cdn.voram.test/uploads/${uploadId}.${extension}`],
  });
  return { uploadId, status: "processing" };
}

function checkedFile({ fileName, fileSize, contentType }) {
  if (!fileName) fail("fileName is empty");
  if (!Number.isInteger(fileSize) || fileSize < 1 || fileSize > MAX_OBJECT)
    fail(`fileSize must be between 1 and ${MAX_OBJECT}`);
  if (!/^[\w.+-]+\/[\w.+-]+$/.test(contentType)) fail("contentType is not a media type");
  return { fileName, fileSize, contentType };
}

/** The upload mutations, for `registerGraphQLRoutes`' resolvers. */
export const uploadResolvers = {
  initUpload: ({ input }, ctx) => {
    const file = checkedFile(input);
    const { storage, urls } = ctx.world;
    const uploadId = randomUUID();
    const upload = { ...file, userId: ctx.viewerId, metadataJson: input.metadataJson };
    if (file.fileSize <= storage.chunkSize) {
      storage.pending.set(uploadId, { ...upload, parts: 0 });
      return { uploadId, uploadType: "simple", presignedUrl: storage.presign(urls.rest, objectPath(uploadId)) };
    }
    const totalChunks = Math.ceil(file.fileSize / storage.chunkSize);
    storage.pending.set(uploadId, { ...upload, parts: totalChunks });
    return {
      uploadId,
      uploadType: "multipart",
      s3UploadId: randomBytes(12).toString("hex"),
      chunkSize: storage.chunkSize,
      totalChunks,
      presignedUrls: Array.from({ length: totalChunks }, (_, i) => ({
        partNumber: i + 1,
        presignedUrl: storage.presign(urls.rest, objectPath(uploadId, i + 1)),
      })),
    };
  },

  completeUpload: ({ uploadId }, ctx) => {
    const upload = ownPending(ctx, uploadId);
    if (upload.parts !== 0) fail("a multipart upload is completed with its parts");
    if (ctx.world.storage.objects.get(objectPath(uploadId))?.length !== upload.fileSize)
      fail("the object is missing or has the wrong size");
    return finish(ctx, uploadId, upload);
  },

  completeMultipartUpload: ({ uploadId, parts }, ctx) => {
    const upload = ownPending(ctx, uploadId);
    if (upload.parts === 0) fail("a simple upload has no parts");
    if (parts.length !== upload.parts) fail(`expected ${upload.parts} parts, got ${parts.length}`, "INVALID_PART");
    let size = 0;
    parts.forEach(({ partNumber, etag }, i) => {
      const body = ctx.world.storage.objects.get(objectPath(uploadId, partNumber));
      if (partNumber !== i + 1 || !body) fail(`part ${partNumber} is missing or out of order`, "INVALID_PART");
      if (createHash("md5").update(body).digest("hex") !== etag)
        fail(`part ${partNumber} has another ETag`, "INVALID_PART");
      size += body.length;
    });
    if (size !== upload.fileSize) fail("the parts do not add up to the file", "INVALID_PART");
    return finish(ctx, uploadId, upload);
  },

  initCarouselUpload: ({ images, metadataJson }, ctx) => {
    if (images.length === 0) fail("a carousel needs at least one image");
    const { storage, urls } = ctx.world;
    const carouselId = randomUUID();
    const listed = images.map((image, position) => {
      const file = checkedFile(image);
      const uploadId = randomUUID();
      storage.pending.set(uploadId, { ...file, userId: ctx.viewerId, metadataJson, parts: 0 });
      return { uploadId, presignedUrl: storage.presign(urls.rest, objectPath(uploadId)), position };
    });
    storage.carousels.set(carouselId, { userId: ctx.viewerId, uploadIds: listed.map((image) => image.uploadId) });
    return { carouselId, images: listed };
  },

  completeCarouselUpload: ({ carouselId, imageUploadIds }, ctx) => {
    const carousel = ctx.world.storage.carousels.get(carouselId);
    if (!carousel || carousel.userId !== ctx.viewerId) fail("carousel not found", "NOT_FOUND");
    if (imageUploadIds.join() !== carousel.uploadIds.join()) fail("the images must be listed by position");
    for (const uploadId of imageUploadIds) uploadResolvers.completeUpload({ uploadId }, ctx);
    ctx.world.storage.carousels.delete(carouselId);
    return { uploadId: carouselId, status: "processing" };
  },
};
