// "Edit profile": display name, handle (checked for availability while typing) and bio.
import { Show, type JSX } from "solid-js";
import { css, cx } from "../../../../styled-system/css";
import { m } from "../../../i18n";
import type { Profile } from "../../../sdk";
import { Modal, ModalFooter, ModalHeader, modalBody, modalButton, modalInput, modalLabel } from "../../../ui/Modal";
import {
  BIO_MAX,
  DISPLAY_NAME_MAX,
  HANDLE_MAX,
  createProfileForm,
  type HandleNote,
  type ProfileEditApi,
} from "./profileEditing";

const sizes = { maxWidth: 520, maxHeightPercent: 86 };

const styles = {
  form: css({ display: "flex", flexDirection: "column", minHeight: 0, flex: 1 }),
  fields: css({ display: "flex", flexDirection: "column", gap: "16px" }),
  bio: css({ minHeight: "84px", resize: "vertical", lineHeight: 1.45, font: "inherit" }),
  under: css({
    display: "flex",
    gap: "8px",
    marginTop: "5px",
    fontSize: "0.72rem",
    color: "onSurfaceMuted",
    minHeight: "1.2em",
  }),
  grow: css({ flex: 1 }),
  danger: css({ color: "danger" }),
  accent: css({ color: "accent" }),
};

const handleNotes: Record<Exclude<HandleNote, null>, { text: () => string; tone?: string }> = {
  checking: { text: () => m.profile.handleChecking() },
  available: { text: () => m.profile.handleAvailable(), tone: styles.accent },
  taken: { text: () => m.profile.handleTaken(), tone: styles.danger },
  rule: { text: () => m.profile.handleRule(), tone: styles.danger },
};

/** How much of a limited field is used: a number format, the same in every language. */
const counter = (text: string, max: number) => `${text.length} / ${max}`;

function Field(props: { id: string; label: string; children: JSX.Element; under: JSX.Element }) {
  return (
    <div>
      <label class={modalLabel} for={props.id}>
        {props.label}
      </label>
      {props.children}
      <div class={styles.under}>{props.under}</div>
    </div>
  );
}

export interface EditProfileDialogProps {
  profile: Profile;
  api: ProfileEditApi;
  onClose: () => void;
  onSaved: () => void;
}

export function EditProfileDialog(props: EditProfileDialogProps) {
  const form = createProfileForm(props.profile, props.api);
  // After a save that went through only in part, the view still shows the old profile: closing
  // reloads it so what the service now holds is what the user sees.
  const close = () => {
    if (form.partlySaved()) props.onSaved();
    props.onClose();
  };
  const save = async () => {
    if (await form.save(m.profile.editFailed())) {
      props.onSaved();
      props.onClose();
    }
  };

  return (
    <Modal
      label={m.profile.editTitle()}
      onClose={close}
      maxWidth={sizes.maxWidth}
      maxHeightPercent={sizes.maxHeightPercent}
    >
      <form
        class={styles.form}
        onSubmit={(event) => {
          event.preventDefault();
          void save();
        }}
      >
        <ModalHeader title={m.profile.editTitle()} subtitle={m.profile.editHint()} />
        <div class={modalBody}>
          <div class={styles.fields}>
            <Field
              id="edit-display-name"
              label={m.profile.displayName()}
              under={
                <>
                  <span class={styles.grow}>
                    <Show when={form.displayName().trim() === ""}>
                      <span class={styles.danger}>{m.profile.displayNameRequired()}</span>
                    </Show>
                  </span>
                  <span>{counter(form.displayName(), DISPLAY_NAME_MAX)}</span>
                </>
              }
            >
              <input
                id="edit-display-name"
                class={modalInput}
                type="text"
                maxLength={DISPLAY_NAME_MAX}
                value={form.displayName()}
                onInput={(event) => form.setDisplayName(event.currentTarget.value)}
              />
            </Field>
            <Field
              id="edit-username"
              label={m.profile.handle()}
              under={
                <Show when={form.handleNote()}>
                  {(note) => <span class={handleNotes[note()].tone}>{handleNotes[note()].text()}</span>}
                </Show>
              }
            >
              <input
                id="edit-username"
                class={modalInput}
                type="text"
                maxLength={HANDLE_MAX}
                autocomplete="off"
                spellcheck={false}
                value={form.handle()}
                onInput={(event) => {
                  event.currentTarget.value = form.inputHandle(event.currentTarget.value);
                }}
              />
            </Field>
            <Field
              id="edit-bio"
              label={m.profile.bio()}
              under={
                <>
                  <span class={styles.grow} />
                  <span>{counter(form.bio(), BIO_MAX)}</span>
                </>
              }
            >
              <textarea
                id="edit-bio"
                class={cx(modalInput, styles.bio)}
                maxLength={BIO_MAX}
                placeholder={m.profile.bioPlaceholder()}
                value={form.bio()}
                onInput={(event) => form.setBio(event.currentTarget.value)}
              />
            </Field>
          </div>
        </div>
        <ModalFooter note={<Show when={form.error()}>{(text) => <span class={styles.danger}>{text()}</span>}</Show>}>
          <button type="button" class={modalButton()} onClick={close}>
            {m.profile.editCancel()}
          </button>
          <button type="submit" class={modalButton({ kind: "primary" })} disabled={!form.canSave()}>
            {form.saving() ? m.profile.editSaving() : m.profile.editSave()}
          </button>
        </ModalFooter>
      </form>
    </Modal>
  );
}
