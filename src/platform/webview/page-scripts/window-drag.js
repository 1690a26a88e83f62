// Pressing the primary button on an element marked data-voram-drag-region moves the window.
// Only the marked element itself counts, so buttons inside a title bar stay buttons.
(function () {
  "use strict";
  document.addEventListener("mousedown", function (event) {
    if (event.button !== 0 || event.detail > 1) return;
    var target = event.target;
    if (!(target instanceof Element) || !target.hasAttribute("data-voram-drag-region")) return;
    event.preventDefault();
    window.__VORAM_IPC__.invoke("plugin:window|start_dragging").catch(function (error) {
      console.warn("window drag failed", error);
    });
  });
})();
