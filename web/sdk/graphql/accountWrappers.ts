// The wrappers of the documents a window sends before any section is open.
import type { GraphQLClient } from "./client";
import * as doc from "./accountDocuments";
import type { CompleteOnboardingInput } from "./accountDocuments";
import { required } from "./required";

export async function onboardingStatus(client: GraphQLClient, userId: string) {
  const { user } = await client.execute(doc.OnboardingStatus, { userId });
  return required(user, "roster user not provisioned yet");
}

export async function usernameAvailable(client: GraphQLClient, username: string): Promise<boolean> {
  return (await client.execute(doc.UsernameAvailable, { username })).usernameAvailable;
}

export async function completeOnboarding(
  client: GraphQLClient,
  userId: string,
  input: CompleteOnboardingInput,
): Promise<void> {
  await client.execute(doc.CompleteOnboarding, { userId, input });
}

export async function updateUsername(client: GraphQLClient, userId: string, newUsername: string): Promise<void> {
  await client.execute(doc.UpdateUsername, { userId, newUsername });
}
