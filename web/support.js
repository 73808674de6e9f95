// Run from the page's head, before the program is fetched: tells a browser
// that cannot run it why, and which versions the page needs; where it can,
// starts fetching the program's files. The program needs WebAssembly with
// SIMD and bulk memory (the module below validates only where both exist),
// and the page's content security policy must let the browser compile it
// (which 'wasm-unsafe-eval' does only from Chrome 97, Firefox 102 and Safari
// 16 on: before, such a policy forbids WebAssembly altogether). So the probe
// is compiled and instantiated here, under that same policy. Written for the
// oldest browsers, which cannot read page.js, so that they can say so; a file
// of its own, as the policy runs no inline script.
(function () {
  var problem = "";
  try {
    if (typeof Promise !== "function" || typeof fetch !== "function") {
      problem = "old";
    } else if (typeof WebAssembly !== "object") {
      // A browser as new as the page needs, without WebAssembly: it is
      // turned off (Lockdown Mode, a stricter security setting, a policy).
      problem = typeof Array.prototype.at === "function" ? "off" : "old";
    } else {
      var probe = new Uint8Array([0, 97, 115, 109, 1, 0, 0, 0, 1, 4, 1, 96, 0, 0, 3, 2, 1, 0, 5, 3, 1, 0, 1,
        10, 18, 1, 16, 0, 65, 0, 65, 0, 65, 0, 252, 11, 0, 65, 0, 253, 15, 26, 11]);
      // (Some engines refuse under the policy to compile, WebKit only to
      // instantiate.)
      if (!WebAssembly.validate(probe)) problem = "old";
      else new WebAssembly.Instance(new WebAssembly.Module(probe), {});
    }
  } catch (error) {
    problem = "old";
  }
  if (!problem) {
    // The program's files, fetched from here on while the rest of the page
    // arrives (page.js asks for them again and gets these).
    var files = [["qirodemo.wasm", "fetch", "application/wasm"], ["qirodemo.js", "script", ""]];
    for (var i = 0; i < files.length; i++) {
      var link = document.createElement("link");
      link.rel = "preload";
      link.href = files[i][0];
      link.as = files[i][1];
      if (files[i][2]) {
        link.type = files[i][2];
        link.crossOrigin = "anonymous";
      }
      document.head.appendChild(link);
    }
    return;
  }
  window.qiroTooOld = true;
  var text = problem === "off"
    ? "WebAssembly is turned off in this browser (by a security setting such as Lockdown Mode, or by a policy), " +
      "and the demo needs it: allow it for this site, or watch in another browser."
    : "This browser is too old for the demo: it needs Chrome or Edge 97, Firefox 102 or Safari 16.4 " +
      "(iPhone and iPad: iOS 16.4) or newer.";
  // (Run from the page's head: the message is there once the page is.)
  document.addEventListener("DOMContentLoaded", function () {
    document.getElementById("message").textContent = text;
  });
})();
