// Before the program is fetched: tells a browser that cannot run it which
// versions the page needs. The program needs WebAssembly with SIMD and bulk
// memory (the module below validates only where both exist). Written for the
// oldest browsers, which cannot read page.js, so that they can say so; a file
// of its own, as the page's content security policy runs no inline script.
(function () {
  var ok = false;
  try {
    ok = typeof WebAssembly === "object" && typeof Promise === "function" && typeof fetch === "function" &&
      WebAssembly.validate(new Uint8Array([0, 97, 115, 109, 1, 0, 0, 0, 1, 4, 1, 96, 0, 0, 3, 2, 1, 0, 5, 3, 1, 0, 1,
        10, 18, 1, 16, 0, 65, 0, 65, 0, 65, 0, 252, 11, 0, 65, 0, 253, 15, 26, 11]));
  } catch (error) {
    ok = false;
  }
  if (!ok) {
    window.qiroTooOld = true;
    document.getElementById("message").textContent =
      "This browser is too old for the demo: it needs Chrome or Edge 91, Firefox 89 or Safari 16.4 (iPhone and iPad: iOS 16.4) or newer.";
  }
})();
