// The page's side of the demo: sizes the picture, shows the start screen,
// starts the program on the viewer's first click or key (browsers allow
// sound only after one), and tells when the program has ended.
"use strict";

(function () {
  const stage = document.getElementById("stage");
  const canvas = document.getElementById("screen");
  const overlay = document.getElementById("overlay");
  const message = document.getElementById("message");
  const again = document.getElementById("again");
  const fullscreen = document.getElementById("fullscreen");
  const notice = document.getElementById("notice");

  // loading, ready, running, ended
  let state = "loading";
  let lastError = "";

  function say(text) {
    message.textContent = text;
    overlay.hidden = false;
  }

  // The largest whole multiple of 320 x 240 that fits, at least 1.
  function fit() {
    const scale = Math.max(1, Math.floor(Math.min(stage.clientWidth / 320, stage.clientHeight / 240)));
    canvas.style.setProperty("--scale", String(scale));
  }
  window.addEventListener("resize", fit);
  document.addEventListener("fullscreenchange", fit);
  fit();

  // For measuring the frame work and the pace in the browser, the times of
  // the last 8192 presents: [present begins, present waits, the animation
  // frame it waited for has come].
  const FRAME_LOG = 8192;
  const frames = [];
  window.qiroFrames = frames;

  // Keys the demo uses must not scroll the page or press a focused button.
  const demoKeys = new Set([" ", "Escape", "q", "Q", "3", "6", "7", "u", "i", "o", "p"]);

  function ended(status) {
    if (state === "ended") return;
    state = "ended";
    if (status === 1 || status === 0) {
      say("The demo has ended.");
    } else {
      say("The demo could not run" + (lastError ? ": " + lastError : "."));
    }
    again.hidden = false;
    again.focus();
  }

  function start(event) {
    if (state !== "ready") return;
    if (event) event.preventDefault();
    state = "running";
    overlay.hidden = true;
    canvas.focus();
    // Runs until the first present, then in steps, one per animation frame.
    Module.ccall("main", "number", ["number", "number"], [0, 0], { async: true })
      .then(ended, (error) => {
        if (error && error.name === "ExitStatus") return ended(error.status);
        lastError = lastError || String(error);
        ended(-1);
      });
  }

  window.Module = {
    canvas: canvas,
    print: (text) => console.log(text),
    printErr: (text) => {
      console.warn(text);
      if (/running silently/.test(text)) {
        notice.textContent = "No sound: this browser gives the page no audio output, so the demo runs silently.";
        notice.hidden = false;
      } else if (/^qirodemo: /.test(text)) {
        lastError = text.replace(/^qirodemo: /, "");
      }
    },
    setStatus: (text) => {
      if (state === "loading" && text) say("Loading…");
    },
    onRuntimeInitialized: () => {
      state = "ready";
      say("click or press a key to start");
    },
    onExit: (status) => ended(status),
    onAbort: (what) => {
      lastError = lastError || String(what);
      ended(-1);
    },
    onPresentStart: (time) => {
      if (frames.length >= FRAME_LOG) frames.splice(0, FRAME_LOG / 2);
      frames.push([time, time, time]);
    },
    onPresent: (time) => {
      if (frames.length) frames[frames.length - 1][1] = time;
    },
    onFrame: (time) => {
      if (frames.length) frames[frames.length - 1][2] = time;
    },
    // Every present writes the whole window, so SDL need not read the canvas
    // back when the present locks the window surface.
    screenIsReadOnly: true,
  };

  overlay.addEventListener("click", start);
  window.addEventListener("keydown", (event) => {
    if (state === "ready") {
      if (event.ctrlKey || event.altKey || event.metaKey) return;
      start(event);
    } else if (state === "running" && demoKeys.has(event.key)) {
      event.preventDefault();
    } else if (state === "ended" && (event.key === "Enter" || event.key === " ")) {
      event.preventDefault();
      location.reload();
    }
  });
  again.addEventListener("click", (event) => {
    event.stopPropagation();
    location.reload();
  });
  // The button, or a double click on the picture (the only way out of
  // fullscreen besides Escape, which also ends the demo).
  function toggleFullscreen() {
    fullscreen.blur();
    if (document.fullscreenElement) {
      document.exitFullscreen().catch(() => {});
    } else if (stage.requestFullscreen) {
      stage.requestFullscreen().catch(() => {});
    }
    canvas.focus();
  }
  fullscreen.addEventListener("click", toggleFullscreen);
  canvas.addEventListener("dblclick", toggleFullscreen);
  window.addEventListener("load", () => window.focus());
  window.addEventListener("error", (event) => {
    if (state === "loading") say("The demo could not be loaded: " + event.message);
  });
})();
