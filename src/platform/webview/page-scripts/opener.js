// Links that would open a new window, or any link clicked with Ctrl or Shift, open in the
// desktop's default handler instead, when they are http, https, mailto or tel addresses.
(function () {
  "use strict";
  var schemes = ["http:", "https:", "mailto:", "tel:"];
  document.addEventListener("click", function (event) {
    if (event.button !== 0 || event.metaKey || event.altKey) return;
    var link = event.target instanceof Element ? event.target.closest("a[href]") : null;
    if (!link) return;
    if (link.target !== "_blank" && !event.ctrlKey && !event.shiftKey) return;
    var url;
    try {
      url = new URL(link.href, location.href);
    } catch (error) {
      return;
    }
    if (schemes.indexOf(url.protocol) < 0) return;
    event.preventDefault();
    window.__VORAM_IPC__.invoke("plugin:opener|open_url", { url: url.href }).catch(function (error) {
      console.error("opening the link failed", error);
    });
  });
})();
