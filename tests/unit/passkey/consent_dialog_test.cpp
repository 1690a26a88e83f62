// The consent dialog on a real display (Xvfb under scripts/test-env.sh): what it names, its
// buttons, its time limit, and the test builds' scripted answers.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <cstdlib>
#include <functional>
#include <string>

#include "platform/webauthn/consent_dialog.h"

namespace {

using namespace voram::platform::webauthn;
using namespace std::chrono_literals;

// Checks a blocking GTK dialog from the inside. confirm() returns once the dialog is answered,
// loses its window or runs out of time, so a test that must act on the dialog first queues a
// callback with when_shown() and then calls confirm(). The callback gets the dialog from
// open_dialog() and works its real widgets, and the Consent that confirm() returns is the result
// under test.
const ConsentRequest kRequest{ConsentRequest::Ceremony::authentication, "voram.test", "Voram", "Ada (ada@voram.test)"};

// Answers null when no message dialog is visible, which the tests also use to show that the dialog
// is gone. If several were visible, the last in the list would win.
GtkDialog* open_dialog() {
  GList* windows = gtk_window_list_toplevels();
  GtkDialog* found = nullptr;
  for (GList* it = windows; it != nullptr; it = it->next) {
    if (GTK_IS_MESSAGE_DIALOG(it->data) && gtk_widget_get_visible(GTK_WIDGET(it->data))) found = GTK_DIALOG(it->data);
  }
  // Only the list is the caller's to free; the windows in it still belong to GTK.
  g_list_free(windows);
  return found;
}

class ConsentDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!gtk_init_check(nullptr, nullptr)) GTEST_SKIP() << "needs a display (scripts/test-env.sh gives one)";
    unsetenv("VORAM_TEST_PASSKEY_CONSENT");
  }
  // Runs `act` on the open dialog once it shows, from the dialog's own main loop.
  void when_shown(std::function<void(GtkDialog*)> act) {
    action_ = std::move(act);
    // Nothing fires until a main loop runs, so this must be set up before the blocking confirm().
    // The timer retries every 20 ms until a dialog is visible, then removes itself after one call.
    g_timeout_add(
        20,
        [](gpointer self) -> gboolean {
          auto* test = static_cast<ConsentDialogTest*>(self);
          GtkDialog* dialog = open_dialog();
          if (dialog == nullptr) return G_SOURCE_CONTINUE;
          test->action_(dialog);
          return G_SOURCE_REMOVE;
        },
        this);
  }
  std::function<void(GtkDialog*)> action_;
  ConsentDialog dialog_;
};

TEST_F(ConsentDialogTest, NamesTheRelyingPartyAndAccountAndAnswersItsButtons) {
  std::string text, secondary;
  when_shown([&](GtkDialog* dialog) {
    // g_object_get hands out copies of string properties, so both are copied into the outer
    // strings and then freed.
    gchar *t = nullptr, *s = nullptr;
    g_object_get(dialog, "text", &t, "secondary-text", &s, nullptr);
    text = t;
    secondary = s;
    g_free(t);
    g_free(s);
    gtk_button_clicked(GTK_BUTTON(gtk_dialog_get_widget_for_response(dialog, GTK_RESPONSE_ACCEPT)));
  });
  EXPECT_EQ(dialog_.confirm(kRequest, 60000ms), Consent::allowed);
  EXPECT_EQ(text, "Sign in to Voram (voram.test) with your passkey?");
  EXPECT_EQ(secondary, "Account: Ada (ada@voram.test)");
  EXPECT_EQ(open_dialog(), nullptr) << "the dialog is gone once answered";

  when_shown([](GtkDialog* dialog) {
    gtk_button_clicked(GTK_BUTTON(gtk_dialog_get_widget_for_response(dialog, GTK_RESPONSE_CANCEL)));
  });
  EXPECT_EQ(dialog_.confirm(kRequest, 60000ms), Consent::cancelled);

  when_shown([](GtkDialog* dialog) { gtk_window_close(GTK_WINDOW(dialog)); });
  EXPECT_EQ(dialog_.confirm(kRequest, 60000ms), Consent::cancelled) << "closing the window is a cancel";
}

TEST_F(ConsentDialogTest, AParentWindowDestroyedMeanwhileIsACancel) {
  // A use of the dialog after its window went with the parent would be a critical warning.
  const GLogLevelFlags fatal =
      g_log_set_always_fatal(static_cast<GLogLevelFlags>(G_LOG_LEVEL_CRITICAL | G_LOG_LEVEL_WARNING));
  // confirm() takes no window argument, so the dialog has to find this window by itself and become
  // transient for it.
  GtkWidget* parent = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_widget_show(parent);
  gtk_window_present(GTK_WINDOW(parent));
  when_shown([parent](GtkDialog* dialog) {
    EXPECT_EQ(gtk_window_get_transient_for(GTK_WINDOW(dialog)), GTK_WINDOW(parent));
    gtk_widget_destroy(parent);
  });
  EXPECT_EQ(dialog_.confirm(kRequest, 60000ms), Consent::cancelled);
  EXPECT_EQ(open_dialog(), nullptr);
  g_log_set_always_fatal(fatal);
}

TEST_F(ConsentDialogTest, ClosesItselfWhenTheLimitPasses) {
  EXPECT_EQ(dialog_.confirm(kRequest, 200ms), Consent::timed_out);
  EXPECT_EQ(open_dialog(), nullptr);
}

#ifdef VORAM_TEST_BUILD
TEST_F(ConsentDialogTest, TestBuildsScriptTheAnswer) {
  const struct {
    const char* script;
    Consent expected;
  } cases[] = {{"approve", Consent::allowed},
               {"cancel", Consent::cancelled},
               {"never", Consent::timed_out},
               {"approve:100", Consent::allowed},
               {"approve:1000", Consent::timed_out}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.script);
    setenv("VORAM_TEST_PASSKEY_CONSENT", c.script, 1);
    // With a 300 ms limit `approve:100` answers in time, while `approve:1000` would come 700 ms
    // too late and counts as timed out.
    EXPECT_EQ(dialog_.confirm(kRequest, 300ms), c.expected);
  }
  unsetenv("VORAM_TEST_PASSKEY_CONSENT");
}
#endif

}  // namespace
