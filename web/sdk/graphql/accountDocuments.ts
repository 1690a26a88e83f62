// The documents a window sends before any section is open: whether the account is set up, the
// onboarding, and the update check. They live apart so the rest of the catalogue stays out of the
// first screen.
import { gqlDocument } from "./fragments";
import type { UserFull } from "./types";

export interface CompleteOnboardingInput {
  username: string;
  birthDate?: string | null;
  displayName?: string | null;
  bio?: string | null;
}

export const OnboardingStatus = gqlDocument<
  { user: { onboardingCompleted: boolean; username: string | null } | null },
  { userId: string }
>(`
query OnboardingStatus($userId: UUID!) {
  user(userId: $userId) {
    onboardingCompleted
    username
  }
}
`);
export const UsernameAvailable = gqlDocument<{ usernameAvailable: boolean }, { username: string }>(`
query UsernameAvailable($username: String!) {
  usernameAvailable(username: $username)
}
`);
export const CompleteOnboarding = gqlDocument<
  { completeOnboarding: UserFull },
  { userId: string; input: CompleteOnboardingInput }
>(`
mutation CompleteOnboarding($userId: UUID!, $input: CompleteOnboardingInput!) {
  completeOnboarding(userId: $userId, input: $input) {
    ...UserFullFields
  }
}
`);
export const UpdateUsername = gqlDocument<{ updateUsername: UserFull }, { userId: string; newUsername: string }>(`
mutation UpdateUsername($userId: UUID!, $newUsername: String!) {
  updateUsername(userId: $userId, newUsername: $newUsername) {
    ...UserFullFields
  }
}
`);
export const DesktopUpdate = gqlDocument<
  { desktopUpdate: { channel: string; minSupportedVersion: string | null } },
  { installId: string; currentVersion: string; os: string; arch: string; buildChannel: string }
>(`
query DesktopUpdate($installId: String!, $currentVersion: String!, $os: String!, $arch: String!, $buildChannel: String!) {
  desktopUpdate(installId: $installId, currentVersion: $currentVersion, os: $os, arch: $arch, buildChannel: $buildChannel) {
    channel
    minSupportedVersion
  }
}
`);
