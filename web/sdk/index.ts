// The service client's building blocks: endpoints, the REST transport and calls, GraphQL.
export * from "./endpoints";
export * from "./errors";
export { REQUEST_TIMEOUT_MS, RequestTimeoutError, mayHaveReachedService } from "./transport";
export { apiBaseUrl, apiRequest, setApiBaseUrl, type RequestOptions, type RestReply } from "./rest";
export * as restCalls from "./restCalls";
export type {
  AvailabilityReply,
  AgePolicy,
  TokenResponse,
  RefreshReply,
  PasskeyStartReply,
  PasskeyFinishBody,
} from "./restCalls";
export * from "./graphql";
export {
  GatewayClient,
  ReconnectPolicy,
  type GatewayConnectionState,
  type GatewayEventHandler,
  type SendMessageOptions,
  type ConversationChanges,
} from "./gateway";
export {
  FrameCodec,
  GatewayCommand,
  GatewayEvent,
  GatewayOpcode,
  HeartbeatTimer,
  type GatewayFrame,
} from "./gatewayFrames";
export {
  UploadClient,
  type UploadProgress,
  type UploadResult,
  type CarouselImage,
  type CarouselResult,
  type ProgressCallback,
} from "./upload";
export {
  VoiceClient,
  VoiceOp,
  type RoomState,
  type ParticipantState,
  type ProducerState,
  type ConsumerState,
  type VoiceHandler,
} from "./voice";
export {
  VoramClient,
  PasskeyCodeRequiredError,
  fingerprintHeaders,
  makeHandoffVerifier,
  type DeviceInfo,
  type DeviceFingerprintProvider,
  type OAuthCallbackHandler,
  type PasskeyAction,
  type PasskeyCeremonyProvider,
  type TokenRefreshHandler,
} from "./client";
