// The update prompts of the workspace phase, loaded with it.
import { ForcedUpdateDialog } from "./ForcedUpdateDialog";
import { UpdateBanner } from "./UpdateBanner";

export default function UpdatePrompts() {
  return (
    <>
      <UpdateBanner />
      <ForcedUpdateDialog />
    </>
  );
}
