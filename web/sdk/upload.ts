// The upload client: the service hands out pre-signed storage addresses over GraphQL, the bytes go
// there with PUT (one part at a time for large files), and a last mutation completes the upload.
import { UploadError } from "./errors";
import { timedFetch } from "./transport";
import type { TokenProvider } from "./graphql/client";

const INIT_UPLOAD = `mutation InitUpload($input: InitUploadInput!) {
  initUpload(input: $input) {
    uploadId uploadType presignedUrl s3UploadId chunkSize totalChunks
    presignedUrls { partNumber presignedUrl }
  }
}`;

const COMPLETE_UPLOAD = `mutation CompleteUpload($uploadId: ID!) {
  completeUpload(uploadId: $uploadId) { uploadId status }
}`;

const COMPLETE_MULTIPART_UPLOAD = `mutation CompleteMultipartUpload($uploadId: ID!, $parts: [CompletedPartInput!]!) {
  completeMultipartUpload(uploadId: $uploadId, parts: $parts) { uploadId status }
}`;

const INIT_CAROUSEL_UPLOAD = `mutation InitCarouselUpload($images: [CarouselImageInput!]!, $metadataJson: String!) {
  initCarouselUpload(images: $images, metadataJson: $metadataJson) {
    carouselId
    images { uploadId presignedUrl position }
  }
}`;

const COMPLETE_CAROUSEL_UPLOAD = `mutation CompleteCarouselUpload($carouselId: ID!, $imageUploadIds: [ID!]!) {
  completeCarouselUpload(carouselId: $carouselId, imageUploadIds: $imageUploadIds) { uploadId status }
}`;

const PUT_ATTEMPTS = 3;

export interface UploadProgress {
  readonly loaded: number;
  readonly total: number;
  readonly percent: number;
}

export type ProgressCallback = (progress: UploadProgress) => void;

export interface UploadResult {
  readonly uploadId: string;
  readonly status: string;
}

export interface PresignedPart {
  readonly partNumber: number;
  readonly presignedUrl: string;
}

export interface UploadAnswer {
  readonly uploadId: string;
  readonly uploadType: string;
  readonly presignedUrl?: string | null;
  readonly s3UploadId?: string | null;
  readonly chunkSize?: number | null;
  readonly totalChunks?: number | null;
  readonly presignedUrls?: readonly PresignedPart[] | null;
}

export interface CarouselImage {
  readonly fileName: string;
  readonly fileSize: number;
  readonly contentType: string;
  readonly file: Blob;
}

export interface CarouselResult {
  readonly carouselId: string;
  readonly images: ReadonlyArray<{ readonly uploadId: string; readonly position: number }>;
}

interface CarouselAnswer {
  readonly carouselId: string;
  readonly images: ReadonlyArray<{
    readonly uploadId: string;
    readonly presignedUrl: string;
    readonly position: number;
  }>;
}

export class UploadClient {
  constructor(
    readonly graphqlEndpoint: string,
    private readonly tokenProvider: TokenProvider,
  ) {}

  /** One file: in one PUT, or in the parts the service chose. */
  async upload(
    fileName: string,
    fileSize: number,
    contentType: string,
    blob: Blob,
    metadataJson?: string,
    onProgress?: ProgressCallback,
  ): Promise<UploadResult> {
    const { initUpload: answer } = await this.graphql<{ initUpload: UploadAnswer }>(INIT_UPLOAD, {
      input: { fileName, fileSize, contentType, metadataJson: metadataJson ?? "" },
    });

    if (answer.uploadType === "simple" && answer.presignedUrl) {
      await this.putWithRetry(answer.presignedUrl, blob, contentType, onProgress);
      const { completeUpload } = await this.graphql<{ completeUpload: UploadResult }>(COMPLETE_UPLOAD, {
        uploadId: answer.uploadId,
      });
      return { uploadId: completeUpload.uploadId, status: completeUpload.status };
    }

    if (answer.uploadType === "multipart" && answer.presignedUrls && answer.chunkSize) {
      const chunkSize = answer.chunkSize;
      checkPartsCoverFile(answer.presignedUrls, chunkSize, blob.size);
      const parts: { partNumber: number; etag: string }[] = [];
      let sent = 0;
      for (const { partNumber, presignedUrl } of answer.presignedUrls) {
        const start = (partNumber - 1) * chunkSize;
        const slice = blob.slice(start, Math.min(start + chunkSize, blob.size));
        const reply = await this.putWithRetry(presignedUrl, slice, contentType);
        const etag = reply.headers.get("ETag")?.replaceAll('"', "");
        if (!etag) throw new UploadError(`Missing ETag header for part ${partNumber}`);
        parts.push({ partNumber, etag });
        sent += slice.size;
        onProgress?.(progress(sent, blob.size));
      }
      const { completeMultipartUpload } = await this.graphql<{ completeMultipartUpload: UploadResult }>(
        COMPLETE_MULTIPART_UPLOAD,
        { uploadId: answer.uploadId, parts },
      );
      return { uploadId: completeMultipartUpload.uploadId, status: completeMultipartUpload.status };
    }

    throw new UploadError(`Unexpected upload type: ${answer.uploadType}`);
  }

  /** Several images, one PUT each, in the order the service lists them. */
  async uploadCarousel(
    images: readonly CarouselImage[],
    metadataJson?: string,
    onProgress?: ProgressCallback,
  ): Promise<CarouselResult> {
    const { initCarouselUpload: carousel } = await this.graphql<{ initCarouselUpload: CarouselAnswer }>(
      INIT_CAROUSEL_UPLOAD,
      {
        images: images.map(({ fileName, fileSize, contentType }) => ({ fileName, fileSize, contentType })),
        metadataJson: metadataJson ?? "",
      },
    );
    checkPositions(
      carousel.images.map((listed) => listed.position),
      images.length,
    );

    const total = images.reduce((sum, image) => sum + image.file.size, 0);
    let sent = 0;
    for (const listed of carousel.images) {
      const image = images[listed.position]!;
      await this.putWithRetry(listed.presignedUrl, image.file, image.contentType);
      sent += image.file.size;
      onProgress?.(progress(sent, total));
    }

    const byPosition = [...carousel.images].sort((a, b) => a.position - b.position);
    await this.graphql(COMPLETE_CAROUSEL_UPLOAD, {
      carouselId: carousel.carouselId,
      imageUploadIds: byPosition.map((listed) => listed.uploadId),
    });
    return {
      carouselId: carousel.carouselId,
      images: carousel.images.map(({ uploadId, position }) => ({ uploadId, position })),
    };
  }

  /**
   * PUTs one body to a pre-signed address (no `Authorization`: the address carries its own
   * signature), retrying any failure twice after 500 ms and 1,000 ms.
   */
  async putWithRetry(url: string, body: Blob, contentType: string, onProgress?: ProgressCallback): Promise<Response> {
    let failure: unknown;
    for (let attempt = 0; attempt < PUT_ATTEMPTS; attempt++) {
      if (attempt > 0) await wait(500 * 2 ** (attempt - 1));
      let reply: Response;
      try {
        reply = await fetch(url, { method: "PUT", headers: { "Content-Type": contentType }, body });
      } catch (error) {
        failure = error;
        continue;
      }
      if (reply.status < 200 || reply.status > 299) {
        failure = new UploadError(`PUT failed with status ${reply.status}: ${reply.statusText}`);
        continue;
      }
      // Only a stored body counts as sent: a refused attempt never shows 100 %.
      onProgress?.({ loaded: body.size, total: body.size, percent: 100 });
      return reply;
    }
    throw new UploadError(`PUT failed after ${PUT_ATTEMPTS} attempts`, { cause: failure });
  }

  /** The upload client's own GraphQL request; its failures are `UploadError`s. */
  async graphql<T = Record<string, unknown>>(document: string, variables: Record<string, unknown>): Promise<T> {
    const token = await this.tokenProvider();
    const init = {
      method: "POST",
      headers: { "Content-Type": "application/json", Authorization: `Bearer ${token}` },
      body: JSON.stringify({ query: document, variables }),
    };
    const reply = await timedFetch(this.graphqlEndpoint, init, async (response) => {
      if (response.status < 200 || response.status > 299) {
        throw new UploadError(`GraphQL request failed: ${response.status} ${response.statusText}`);
      }
      return JSON.parse(await response.text()) as { data?: T | null; errors?: { message: string }[] } | null;
    });
    if (Array.isArray(reply?.errors) && reply.errors.length > 0) {
      throw new UploadError(`GraphQL errors: ${reply.errors.map((e) => e.message).join(", ")}`);
    }
    if (reply?.data === undefined || reply.data === null) throw new UploadError("GraphQL response missing data");
    return reply.data;
  }
}

/**
 * The service's part list must name parts 1..n exactly once, n being the parts the file needs:
 * a gap would complete a file with a hole in it, and an extra part would send bytes twice. The
 * reported `totalChunks` is not needed for that, and the service may leave it null.
 */
function checkPartsCoverFile(parts: readonly PresignedPart[], chunkSize: number, size: number): void {
  const needed = Math.ceil(size / chunkSize);
  const numbers = new Set(parts.map((part) => part.partNumber));
  const covers =
    parts.length === needed &&
    numbers.size === needed &&
    [...numbers].every((n) => Number.isInteger(n) && n >= 1 && n <= needed);
  if (!covers) {
    throw new UploadError(`The part list does not cover the file: ${needed} parts of ${chunkSize} bytes are needed`);
  }
}

/** Each listed position must name one of the given images, and each image exactly once. */
function checkPositions(positions: readonly number[], count: number): void {
  for (const position of positions) {
    if (!Number.isInteger(position) || position < 0 || position >= count) {
      throw new UploadError(`No image data for position ${position}`);
    }
  }
  if (positions.length !== count || new Set(positions).size !== count) {
    throw new UploadError("The carousel positions must name each image exactly once");
  }
}

function progress(loaded: number, total: number): UploadProgress {
  return { loaded, total, percent: total === 0 ? 100 : Math.round((loaded / total) * 100) };
}

function wait(ms: number): Promise<void> {
  return new Promise((resolve) => setTimeout(resolve, ms));
}
