// Test builds only: a web-process extension that gives the app's page
// window.__voramCollectGarbage(), which runs a full collection of the page's script objects before
// it returns, so that benchmarks read memory after one rather than whenever the engine gets to it.
#include <webkit2/webkit-web-extension.h>

// Exported by JavaScriptCore but declared only in its private headers; the public
// JSGarbageCollect merely hints that a collection would be worthwhile.
extern "C" void JSSynchronousGarbageCollectForDebugging(JSContextRef context);

namespace {

void collect(gpointer global) { JSSynchronousGarbageCollectForDebugging(static_cast<JSContextRef>(global)); }

void on_window_object_cleared(WebKitScriptWorld* world, WebKitWebPage*, WebKitFrame* frame, gpointer) {
  if (!webkit_frame_is_main_frame(frame)) return;
  G_GNUC_BEGIN_IGNORE_DEPRECATIONS
  // The function lives in this very global object, so the global outlives every call.
  JSGlobalContextRef global = webkit_frame_get_javascript_global_context(frame);
  G_GNUC_END_IGNORE_DEPRECATIONS
  JSCContext* context = webkit_frame_get_js_context_for_script_world(frame, world);
  JSCValue* function =
      jsc_value_new_function(context, "__voramCollectGarbage", G_CALLBACK(collect), global, nullptr, G_TYPE_NONE, 0);
  jsc_context_set_value(context, "__voramCollectGarbage", function);
  g_object_unref(function);
  g_object_unref(context);
}

}  // namespace

extern "C" G_MODULE_EXPORT void webkit_web_extension_initialize(WebKitWebExtension*) {
  g_signal_connect(webkit_script_world_get_default(), "window-object-cleared", G_CALLBACK(on_window_object_cleared),
                   nullptr);
}
