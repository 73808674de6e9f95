// The page's side of the demo: sizes the picture in whole device pixels,
// shows the start screen, starts the program on the viewer's first click, tap,
// Enter or Space (browsers allow sound only after one), passes the demo's
// keys (and the on-screen controls) to the program and leaves every other key
// to the browser, pauses the sound with the page, and tells when the program
// has ended. It also loads the program (a progress bar counts the bytes of the
// wasm) and has the generators inside it write the pictures and sounds into
// the virtual file system while the start screen waits for the viewer.
"use strict";

(function () {
  const stage = document.getElementById("stage");
  const view = document.getElementById("view");
  const canvas = document.getElementById("screen");
  const overlay = document.getElementById("overlay");
  const message = document.getElementById("message");
  const again = document.getElementById("again");
  const fullscreen = document.getElementById("fullscreen");
  const fullscreenHint = document.getElementById("fullscreen-hint");
  const notice = document.getElementById("notice");
  const help = document.getElementById("help");
  const pad = document.getElementById("pad");
  const progress = document.getElementById("progress");

  // loading, ready, running, ended
  let state = "loading";
  let lastError = "";

  // A touch screen gets the on-screen controls and texts that say "tap".
  const touch = navigator.maxTouchPoints > 0 || matchMedia("(any-pointer: coarse)").matches;
  document.documentElement.classList.toggle("touch", touch);
  pad.hidden = !touch;
  fullscreenHint.textContent = touch ? "or double-tap the picture" : "or double-click the picture";
  const startText = touch ? "tap to start" : "click or press Enter to start";

  function say(text) {
    message.textContent = text;
    overlay.hidden = false;
  }

  // The page cannot go on: says why, and offers a reload.
  function fail(text) {
    state = "ended";
    say(text);
    progress.hidden = true;
    again.textContent = "Reload";
    again.hidden = false;
  }

  function showProgress(label, value, max) {
    progress.setAttribute("aria-label", label);
    progress.max = max;
    progress.value = value;
    progress.hidden = false;
  }

  // The largest whole number of device pixels per demo pixel that fits the
  // view, at least 1, so that every demo pixel is equally wide. The canvas's
  // corner is put on a device pixel too. Both go into a transform: lengths in
  // the layout are kept in 64ths of a CSS pixel, too coarse for 7 / 3, say.
  function fit() {
    const ratio = window.devicePixelRatio || 1;
    const room = view.getBoundingClientRect();
    // The small allowance keeps 1279.9999 device pixels from counting as 1279.
    const scale = Math.max(1, Math.floor(Math.min(room.width * ratio / 320, room.height * ratio / 240) + 1e-6));
    const width = 320 * scale / ratio;
    const height = 240 * scale / ratio;
    const left = Math.round((room.left + (room.width - width) / 2) * ratio) / ratio - room.left;
    const top = Math.round((room.top + (room.height - height) / 2) * ratio) / ratio - room.top;
    canvas.style.transform = `translate(${left}px, ${top}px) scale(${scale / ratio})`;
    canvas.dataset.scale = String(scale);
  }
  // Window sizes, fullscreen, the help folding and the device pixel ratio
  // (a zoom, a move to another screen) all change the view or its pixels.
  if (window.ResizeObserver) new ResizeObserver(fit).observe(view);
  window.addEventListener("resize", fit);
  document.addEventListener("fullscreenchange", fit);
  (function watchRatio() {
    matchMedia(`(resolution: ${window.devicePixelRatio || 1}dppx)`)
      .addEventListener("change", () => { fit(); watchRatio(); }, { once: true });
  })();

  // The help folds away on small screens; its summary opens it again.
  const small = matchMedia("(max-width: 600px), (max-height: 500px)");
  const foldHelp = () => { help.open = !small.matches; };
  small.addEventListener("change", foldHelp);
  foldHelp();
  fit();

  // For measuring the frame work and the pace in the browser, the times of
  // the last 8192 presents: [present begins, present waits, the animation
  // frame it waited for has come].
  const FRAME_LOG = 8192;
  const frames = [];
  window.qiroFrames = frames;

  // The keys the demo uses, with the key codes SDL's layer reads. Only these
  // reach the program: SDL's layer would cancel every key it sees.
  const KEY_CODES = { " ": 32, Escape: 27, q: 81, Q: 81, "3": 51, "6": 54, "7": 55, u: 85, i: 73, o: 79, p: 80 };
  // SDL's key listeners, registered on this stand-in instead of the document.
  const sdl = {};
  const keyTarget = {
    addEventListener: (type, listener) => { sdl[type] = listener; },
    removeEventListener: (type) => { delete sdl[type]; },
  };
  const toSdl = (event) => { if (sdl[event.type]) sdl[event.type](event); };

  // The on-screen controls' presses, for the tests: [key, down, up] in
  // performance.now() times.
  const keyLog = [];
  window.qiroKeys = keyLog;

  // The demo looks at the keys once a frame, and a press and a release
  // between two looks count as no key: a control holds its key at least this
  // long (6 frames at 60 Hz, 3 at 30 Hz).
  const HOLD_MS = 100;

  // Presses key for the program; the returned function releases it, once it
  // has been held HOLD_MS.
  function holdKey(key) {
    const synthetic = (type) => ({ type, key, keyCode: KEY_CODES[key], location: 0, preventDefault() {} });
    const entry = [key, performance.now(), 0];
    keyLog.push(entry);
    toSdl(synthetic("keydown"));
    return () => {
      const left = entry[1] + HOLD_MS - performance.now();
      setTimeout(() => {
        entry[2] = performance.now();
        toSdl(synthetic("keyup"));
      }, Math.max(0, left));
    };
  }

  // Audio contexts the program opens, so that the page can suspend them
  // while it is hidden and close them after the end.
  const audioContexts = [];
  for (const name of ["AudioContext", "webkitAudioContext"]) {
    const Original = window[name];
    if (typeof Original !== "function") continue;
    window[name] = class extends Original {
      constructor(...args) {
        super(...args);
        audioContexts.push(this);
      }
    };
  }
  const suspendedHere = new Set();
  document.addEventListener("visibilitychange", () => {
    if (document.hidden) {
      for (const context of audioContexts) {
        if (context.state === "running") {
          suspendedHere.add(context);
          context.suspend().catch(() => {});
        }
      }
    } else {
      // The sound goes on with the first picture.
      requestAnimationFrame(() => {
        if (document.hidden) return;
        for (const context of suspendedHere) {
          if (state === "running" && context.state === "suspended") context.resume().catch(() => {});
        }
        suspendedHere.clear();
      });
    }
  });

  function ended(status) {
    if (state === "ended") return;
    state = "ended";
    for (const context of audioContexts) {
      if (context.state !== "closed") context.close().catch(() => {});
    }
    if (status === 1 || status === 0) {
      say("The demo has ended.");
    } else {
      say("The demo could not run" + (lastError ? ": " + lastError : "."));
    }
    again.hidden = false;
    again.focus();
  }

  // The program, fetched here (as soon as the page runs; the page preloads it
  // too) so that the progress bar can count its bytes; Emscripten's glue
  // instantiates it through Module.instantiateWasm.
  const wasmBytes = Number(progress.dataset.wasmBytes) || 0;
  const wasm = (async () => {
    const response = await fetch("qirodemo.wasm");
    if (!response.ok) throw new Error(`${response.status} ${response.statusText}`);
    if (!response.body || !wasmBytes) return new Uint8Array(await response.arrayBuffer());
    const reader = response.body.getReader();
    const chunks = [];
    let received = 0;
    for (;;) {
      const { done, value } = await reader.read();
      if (done) break;
      chunks.push(value);
      received += value.length;
      if (state === "loading") showProgress("Loading the demo", Math.min(received, wasmBytes), wasmBytes);
    }
    const bytes = new Uint8Array(received);
    let at = 0;
    for (const chunk of chunks) {
      bytes.set(chunk, at);
      at += chunk.length;
    }
    return bytes;
  })();
  const cannotLoad = (what, error) =>
    fail(`The demo could not be loaded (${what}${error ? ": " + error : ""}). Check the connection and reload the page.`);
  wasm.catch((error) => cannotLoad("qirodemo.wasm", error.message || error));
  if (wasmBytes) showProgress("Loading the demo", 0, wasmBytes);

  // The pictures (gfx/) and the sounds (snd/), written by the generators in
  // the program, one folder per task so that the page stays responsive and
  // the progress bar moves. Resolves to true once both are written; a folder
  // that cannot be written (a read-only or full file system) stops the page
  // with the generator's message.
  let generatorError = "";
  function generate() {
    return new Promise((resolve) => {
      let folder = 0;
      const step = () => {
        showProgress("Making the pictures and sounds", folder, 2);
        let status;
        try {
          status = Module[folder === 0 ? "_qiro_generate_pictures" : "_qiro_generate_sounds"]();
        } catch (error) {
          generatorError = generatorError || String(error);
          status = -1;
        }
        if (status !== 0) {
          fail("The pictures and sounds could not be written" + (generatorError ? ": " + generatorError + "." : ".") +
               " Free some space or reload the page.");
          return resolve(false);
        }
        if (++folder < 2) return setTimeout(step, 0);
        progress.hidden = true;
        resolve(true);
      };
      // After the start screen has been drawn.
      requestAnimationFrame(() => setTimeout(step, 0));
    });
  }
  let generated = null;

  function start(event) {
    if (state !== "ready") return;
    if (event) event.preventDefault();
    state = "running";
    overlay.hidden = true;
    generated.then((ok) => { if (ok) run(); });
  }

  function run() {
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
    keyboardListeningElement: keyTarget,
    print: (text) => console.log(text),
    printErr: (text) => {
      console.warn(text);
      if (/^(gfxgen|sndgen): /.test(text)) {
        generatorError = generatorError || text.replace(/^(gfxgen|sndgen): /, "");
      } else if (/running silently/.test(text)) {
        notice.textContent = "No sound: this browser gives the page no audio output, so the demo runs silently.";
        notice.hidden = false;
      } else if (/^qirodemo: /.test(text)) {
        lastError = text.replace(/^qirodemo: /, "");
      }
    },
    instantiateWasm: (imports, receive) => {
      wasm.then((bytes) => WebAssembly.instantiate(bytes, imports))
        .then((result) => receive(result.instance, result.module),
              (error) => { if (state === "loading") cannotLoad("qirodemo.wasm", error.message || error); });
      return {};
    },
    onRuntimeInitialized: () => {
      if (state !== "loading") return;
      state = "ready";
      say(startText);
      generated = generate();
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

  overlay.addEventListener("click", (event) => {
    if (event.target !== again) start(event);
  });
  // On the document, so that the demo's keys are cancelled before anything
  // on the window sees them. A focused control keeps its own keys on the
  // start screen (Enter on the Fullscreen button presses that button).
  document.addEventListener("keydown", (event) => {
    const modified = event.ctrlKey || event.altKey || event.metaKey;
    if (state === "ready") {
      const onControl = event.target instanceof Element && event.target.closest("button, summary, a");
      if (!modified && !onControl && (event.key === "Enter" || event.key === " ")) start(event);
    } else if (state === "running" && !modified && event.key in KEY_CODES) {
      event.preventDefault();
      toSdl(event);
    }
  });
  document.addEventListener("keyup", (event) => {
    if (state === "running" && event.key in KEY_CODES) toSdl(event);
  });
  // The glue itself could not be fetched.
  window.addEventListener("error", (event) => {
    const target = event.target;
    if (target instanceof HTMLScriptElement && state === "loading") cannotLoad(new URL(target.src).pathname.slice(1));
  }, true);
  again.addEventListener("click", (event) => {
    event.stopPropagation();
    location.reload();
  });

  // The on-screen controls: each holds its key while the finger (or the
  // mouse button) is down, and at least HOLD_MS. Enter on a focused control
  // presses it too.
  for (const button of pad.querySelectorAll("button[data-key]")) {
    const key = button.dataset.key;
    let release = null;
    const up = () => {
      if (!release) return;
      release();
      release = null;
      button.classList.remove("down");
    };
    button.addEventListener("pointerdown", (event) => {
      if (state !== "running" || release) return;
      event.preventDefault();
      if (button.setPointerCapture) button.setPointerCapture(event.pointerId);
      button.classList.add("down");
      release = holdKey(key);
    });
    button.addEventListener("pointerup", up);
    button.addEventListener("pointercancel", up);
    button.addEventListener("lostpointercapture", up);
    button.addEventListener("click", (event) => {
      if (event.detail === 0 && state === "running") holdKey(key)();
    });
  }

  // The button, a double click or a double tap on the picture. The view
  // holds the canvas, whose own mouse and touch events SDL's layer takes.
  function toggleFullscreen() {
    if (document.fullscreenElement || document.webkitFullscreenElement) {
      (document.exitFullscreen || document.webkitExitFullscreen).call(document)?.catch?.(() => {});
    } else if (stage.requestFullscreen) {
      stage.requestFullscreen().catch(() => {});
    } else if (stage.webkitRequestFullscreen) {
      stage.webkitRequestFullscreen();
    }
  }
  fullscreen.addEventListener("click", toggleFullscreen);
  view.addEventListener("dblclick", toggleFullscreen);

  // Touch gestures on the picture: a double tap toggles fullscreen, a swipe
  // to the left moves on to the next part.
  let touchDown = null;
  let lastTap = null;
  view.addEventListener("pointerdown", (event) => {
    if (event.pointerType !== "mouse") touchDown = { x: event.clientX, y: event.clientY, time: event.timeStamp };
  });
  view.addEventListener("pointerup", (event) => {
    if (event.pointerType === "mouse" || !touchDown) return;
    const dx = event.clientX - touchDown.x;
    const dy = event.clientY - touchDown.y;
    touchDown = null;
    if (dx < -60 && Math.abs(dy) < Math.abs(dx) / 2) {
      lastTap = null;
      if (state === "running") holdKey(" ")();
      return;
    }
    if (Math.hypot(dx, dy) > 20) return;
    if (lastTap && event.timeStamp - lastTap.time < 400 &&
        Math.hypot(event.clientX - lastTap.x, event.clientY - lastTap.y) < 40) {
      lastTap = null;
      toggleFullscreen();
    } else {
      lastTap = { x: event.clientX, y: event.clientY, time: event.timeStamp };
    }
  });
  view.addEventListener("pointercancel", () => { touchDown = null; });

  window.addEventListener("load", () => {
    window.focus();
    // After one visit the page plays with no network (sw.js keeps the site).
    if ("serviceWorker" in navigator && /^https?:$/.test(location.protocol)) {
      navigator.serviceWorker.register("sw.js").catch((error) => console.warn(`No offline play: ${error}`));
    }
  });
  window.addEventListener("error", (event) => {
    if (state === "loading") say("The demo could not be loaded: " + event.message);
  });
})();
