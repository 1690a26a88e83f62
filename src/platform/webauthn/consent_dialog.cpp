#include "platform/webauthn/consent_dialog.h"

#include <gtk/gtk.h>

#include <cstdlib>
#include <string>
#include <string_view>

namespace voram::platform::webauthn {
namespace {

constexpr int kResponseTimedOut = 1;

// The window the dialog belongs to: the focused one, else any visible one.
GtkWindow* parent_window() {
  GList* windows = gtk_window_list_toplevels();
  GtkWindow* parent = nullptr;
  for (GList* it = windows; it != nullptr; it = it->next) {
    GtkWindow* window = GTK_WINDOW(it->data);
    if (!gtk_widget_get_visible(GTK_WIDGET(window)) || gtk_window_get_window_type(window) != GTK_WINDOW_TOPLEVEL)
      continue;
    if (gtk_window_is_active(window)) {
      parent = window;
      break;
    }
    if (parent == nullptr) parent = window;
  }
  g_list_free(windows);
  return parent;
}

gboolean respond(gpointer data, int response) {
  gtk_dialog_response(GTK_DIALOG(data), response);
  return G_SOURCE_REMOVE;
}

// Answers `dialog` with `response` after `ms`; the source holds a reference to the dialog. The
// caller owns the returned source and destroys it once the dialog is answered, so that it never
// answers a closed dialog.
template <int response>
GSource* answer_after(GtkWidget* dialog, guint ms) {
  GSource* source = g_timeout_source_new(ms);
  g_source_set_callback(
      source, [](gpointer d) { return respond(d, response); }, g_object_ref(dialog), g_object_unref);
  g_source_attach(source, nullptr);
  return source;
}

#ifdef VORAM_TEST_BUILD
// Test builds only: VORAM_TEST_PASSKEY_CONSENT answers the dialog so that tests run without a
// person: "approve" or "cancel", optionally followed by ":" and the delay in milliseconds (50 by
// default), or "never" to leave it open until the time limit. Returns the answer's source, or null.
GSource* script_answer(GtkWidget* dialog) {
  const char* script = std::getenv("VORAM_TEST_PASSKEY_CONSENT");
  const std::string_view text(script == nullptr ? "" : script);
  const std::string_view answer = text.substr(0, text.find(':'));
  const guint delay =
      answer.size() < text.size() ? static_cast<guint>(std::strtoul(text.data() + answer.size() + 1, nullptr, 10)) : 50;
  if (answer == "approve") return answer_after<GTK_RESPONSE_ACCEPT>(dialog, delay);
  if (answer == "cancel") return answer_after<GTK_RESPONSE_CANCEL>(dialog, delay);
  return nullptr;
}
#endif

}  // namespace

Consent ConsentDialog::confirm(const ConsentRequest& request, std::chrono::milliseconds limit) {
  const bool registration = request.ceremony == ConsentRequest::Ceremony::registration;
  const std::string site =
      request.rp_name == request.rp_id ? request.rp_id : request.rp_name + " (" + request.rp_id + ")";
  const std::string primary =
      registration ? "Create a passkey for " + site + "?" : "Sign in to " + site + " with your passkey?";
  const std::string secondary = "Account: " + request.account;

  GtkWindow* parent = parent_window();
  GtkWidget* dialog =
      gtk_message_dialog_new(parent, static_cast<GtkDialogFlags>(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT),
                             GTK_MESSAGE_QUESTION, GTK_BUTTONS_NONE, "%s", primary.c_str());
  gtk_message_dialog_format_secondary_text(GTK_MESSAGE_DIALOG(dialog), "%s", secondary.c_str());
  gtk_window_set_title(GTK_WINDOW(dialog), "Voram passkey");
  gtk_dialog_add_buttons(GTK_DIALOG(dialog), "_Cancel", GTK_RESPONSE_CANCEL, "_Allow", GTK_RESPONSE_ACCEPT, nullptr);
  gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_CANCEL);
  gtk_window_set_keep_above(GTK_WINDOW(dialog), TRUE);
  if (parent == nullptr) gtk_window_set_position(GTK_WINDOW(dialog), GTK_WIN_POS_CENTER);

  // Our own reference: the dialog may be destroyed with its parent while it runs.
  g_object_ref(dialog);
  GSource* sources[] = {
      answer_after<kResponseTimedOut>(dialog, static_cast<guint>(limit.count())),
#ifdef VORAM_TEST_BUILD
      script_answer(dialog),
#endif
  };
  const int response = gtk_dialog_run(GTK_DIALOG(dialog));
  for (GSource* source : sources) {
    if (source != nullptr) {
      g_source_destroy(source);
      g_source_unref(source);
    }
  }
  gtk_widget_destroy(dialog);
  g_object_unref(dialog);
  if (response == GTK_RESPONSE_ACCEPT) return Consent::allowed;
  return response == kResponseTimedOut ? Consent::timed_out : Consent::cancelled;
}

}  // namespace voram::platform::webauthn
