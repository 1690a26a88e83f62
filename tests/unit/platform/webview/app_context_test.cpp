/*
 * Pins what build_app_context makes of the configuration when it is given the embedded assets. The
 * first test reads the identity, content policy, package data, access table and icon; the second
 * reads the settings the main window is created from. The expected values are written out as
 * literals, so a change to the configuration has to be made here as well.
 */
#include <gtest/gtest.h>

#include "lib/app_context.h"

namespace voram {
namespace {

TEST(AppContext, CarriesTheConfiguredIdentityPolicyAndPackage) {
  platform::AppContext c = build_app_context(platform::embedded_assets());
  EXPECT_EQ(c.product_name, "Voram");
  EXPECT_EQ(c.version, "0.1.0-beta.7");
  EXPECT_EQ(c.identifier, "com.voram.desktop");
  EXPECT_EQ(c.content_security_policy,
            "default-src 'self'; script-src 'self'; style-src 'self' 'unsafe-inline'; img-src 'self' data: https: "
            "http://localhost:4010; font-src 'self' data:; media-src 'self' blob: asset: http://asset.localhost https: "
            "http://localhost:4010; connect-src 'self' ipc: "
            "http://ipc.localhost http://localhost:4010 http://localhost:4020 ws://localhost:1420 "
            "https://api.voram.gg https://gate.dev.voram.gg wss://gateway.voram.gg wss://voice.voram.gg "
            "ws://localhost:4050 https://uploads.voram.gg");
  EXPECT_EQ(c.dev_url, "http://localhost:1420/");
  EXPECT_EQ(c.dist_dir, "../dist");
  // Ends the test on a wrong count, because elements 0 and 4 are read next.
  ASSERT_EQ(c.bundle_icons.size(), 5u);
  EXPECT_EQ(c.bundle_icons[0], "icons/32x32.png");
  EXPECT_EQ(c.bundle_icons[4], "icons/icon.ico");
  ASSERT_EQ(c.deep_link_schemes.size(), 1u);
  EXPECT_EQ(c.deep_link_schemes[0], "voram");

  EXPECT_EQ(c.package.name, "Voram");
  EXPECT_EQ(c.package.version, "0.1.0-beta.7");
  // The version text taken apart: "0.1.0-beta.7" gives 0, 1, 0 and the pre-release "beta.7"
  // without its dash.
  EXPECT_EQ(c.package.semver.major, 0u);
  EXPECT_EQ(c.package.semver.minor, 1u);
  EXPECT_EQ(c.package.semver.patch, 0u);
  EXPECT_EQ(c.package.semver.pre_release, "beta.7");
  EXPECT_EQ(c.package.description, "Voram desktop client");
  EXPECT_EQ(c.package.package_name, "voram-desktop");
  EXPECT_FALSE(c.package.authors.empty());

  EXPECT_EQ(c.access.commands.size(), 104u);
  ASSERT_NE(c.default_window_icon, nullptr);
  EXPECT_EQ(c.default_window_icon->size(), 4096u);
  // Compares addresses, not content: the context has to refer to the embedded table itself, and a
  // copy of the list would fail.
  EXPECT_EQ(c.assets.files.data(), platform::embedded_assets().files.data());
}

TEST(AppContext, MainWindowIsCreatedHiddenTransparentAndShadowless) {
  const platform::WindowConfig w = build_app_context(platform::embedded_assets()).main_window;
  EXPECT_EQ(w.label, "main");
  EXPECT_EQ(w.url, "index.html");
  EXPECT_EQ(w.title, "Voram");
  EXPECT_EQ(w.width, 1280);
  EXPECT_EQ(w.height, 800);
  EXPECT_EQ(w.min_width, 960);
  EXPECT_EQ(w.min_height, 640);
  // A chain like this is false only when each field in it is. A failure does not tell which one
  // was set, so look at them one by one.
  EXPECT_FALSE(w.max_width || w.max_height || w.x || w.y);
  EXPECT_FALSE(w.center);
  EXPECT_TRUE(w.transparent);
  // The setup callback test in app_test.cpp counts on this: it expects to find the window there
  // but not yet shown.
  EXPECT_FALSE(w.visible);
  EXPECT_TRUE(w.decorations);
  EXPECT_FALSE(w.shadow);
  EXPECT_TRUE(w.resizable && w.maximizable && w.minimizable && w.closable && w.focus && w.focusable);
  EXPECT_FALSE(w.fullscreen || w.maximized || w.always_on_top || w.always_on_bottom || w.visible_on_all_workspaces ||
               w.content_protected || w.skip_taskbar);
  EXPECT_TRUE(w.drag_drop_enabled);
  EXPECT_FALSE(w.zoom_hotkeys_enabled || w.incognito || w.use_https_scheme || w.browser_extensions_enabled ||
               w.accept_first_mouse || w.javascript_disabled);
  EXPECT_TRUE(w.hidden_title);
  EXPECT_EQ(w.title_bar_style, "overlay");
  EXPECT_FALSE(w.background_color || w.theme || w.user_agent || w.devtools);
}

}  // namespace
}  // namespace voram
