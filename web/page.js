// The page's side of the demo: sizes the picture in whole device pixels,
// shows the start screen (with its warning), starts the program on the
// viewer's first click, tap, Enter or Space (browsers allow sound only after
// one), passes the demo's keys (and the on-screen controls) to the program and
// leaves every other key to the browser, pauses the sound with the page, and
// tells when the program has ended. It also loads the program (a progress bar
// counts the bytes of the wasm) and has the generators inside it write the
// pictures and sounds into the virtual file system while the start screen
// waits for the viewer.
"use strict";

(function () {
  const stage = document.getElementById("stage");
  const view = document.getElementById("view");
  const canvas = document.getElementById("screen");
  const overlay = document.getElementById("overlay");
  const warning = document.getElementById("warning");
  const message = document.getElementById("message");
  const startButton = document.getElementById("start");
  const again = document.getElementById("again");
  const fullscreen = document.getElementById("fullscreen");
  const fullscreenHint = document.getElementById("fullscreen-hint");
  const notice = document.getElementById("notice");
  const announce = document.getElementById("announce");
  const help = document.getElementById("help");
  const pad = document.getElementById("pad");
  const progress = document.getElementById("progress");
  const calmChoice = document.getElementById("calm-choice");
  const calmMode = document.getElementById("calm-mode");
  const soundLine = document.getElementById("sound-line");

  // The browser lacks what the program needs: support.js has said so, and
  // nothing is fetched.
  if (window.qiroTooOld) {
    progress.hidden = true;
    return;
  }

  // loading, ready, running, ended
  let state = "loading";
  let lastError = "";

  // A coarse pointer (a finger) gets the on-screen controls and texts that
  // say "tap"; a laptop with a touch screen but a mouse or touchpad as its
  // main pointer keeps the keyboard's texts, and names both.
  const coarse = matchMedia("(any-pointer: coarse)").matches;
  const fine = matchMedia("(any-pointer: fine)").matches;
  const touchFirst = matchMedia("(pointer: coarse)").matches;
  document.documentElement.classList.toggle("touch", touchFirst);
  pad.hidden = !touchFirst;
  const startText = coarse && fine ? "click, tap or press Enter to start"
    : coarse ? "tap to start" : "click or press Enter to start";

  // Under reduced motion the warning stands out and only the start button
  // starts the demo: no key or tap elsewhere starts it by chance.
  const reducedMotion = matchMedia("(prefers-reduced-motion: reduce)");
  const showWarning = () => document.documentElement.classList.toggle("calm", reducedMotion.matches);
  reducedMotion.addEventListener("change", showWarning);
  showWarning();
  // The demo's calm mode (its key c: slower colour changes, less flashing),
  // chosen on the start screen; chosen already for a viewer who asks for
  // reduced motion.
  calmMode.checked = reducedMotion.matches;

  // Element fullscreen where the browser has it; elsewhere (an iPhone's
  // Safari) a view that fills the browser's window.
  const canFullscreen = document.fullscreenEnabled !== false &&
    (typeof stage.requestFullscreen === "function" || typeof stage.webkitRequestFullscreen === "function");
  // Where the browser can lock the keyboard, Escape stays the demo's in
  // fullscreen (held, it leaves fullscreen, as the browser says); elsewhere
  // the browser takes the first Escape to leave fullscreen.
  const keyboardLock = !!(navigator.keyboard && typeof navigator.keyboard.lock === "function");
  // Safari on an iPhone or iPad (which says it is a Mac, with a touch
  // screen), not already started from the Home Screen.
  const iOS = /iPhone|iPad|iPod/.test(navigator.userAgent) ||
    (/Macintosh/.test(navigator.userAgent) && navigator.maxTouchPoints > 1);
  const fromHomeScreen = navigator.standalone === true || matchMedia("(display-mode: standalone)").matches;
  if (canFullscreen) {
    fullscreenHint.textContent = touchFirst ? "or double-tap the picture"
      : "or double-click the picture, or Alt+Enter" +
        (keyboardLock ? "" : " (in fullscreen the first Escape only leaves fullscreen)");
  } else {
    fullscreen.textContent = "Fill the screen";
    fullscreenHint.textContent = iOS && !fromHomeScreen ? "(Add to Home Screen plays without the browser's bars)" : "";
  }

  function say(text) {
    message.textContent = text;
    overlay.hidden = false;
  }

  // Said once more in a live region that is always on the page, so that a
  // screen reader hears it (a region that has just been shown often goes
  // unread).
  function tell(text) {
    announce.textContent = "";
    setTimeout(() => { announce.textContent = text; }, 100);
  }

  function startScreenGone() {
    warning.hidden = true;
    calmChoice.hidden = true;
    startButton.hidden = true;
  }

  // The page cannot go on: says why, and offers a reload.
  function fail(text) {
    state = "ended";
    startScreenGone();
    say(text);
    tell(text);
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

  // The demo's picture, in demo pixels: the program's SCREEN_WIDTH and
  // SCREEN_HEIGHT (demo/demo.hpp), as the canvas in index.html.
  const SCREEN_WIDTH = 320;
  const SCREEN_HEIGHT = 240;

  // The largest whole number of device pixels per demo pixel that fits the
  // view, at least 1, so that every demo pixel is equally wide. The canvas's
  // corner is put on a device pixel too. Both go into a transform: lengths in
  // the layout are kept in 64ths of a CSS pixel, too coarse for 7 / 3, say.
  function fit() {
    const ratio = window.devicePixelRatio || 1;
    const room = view.getBoundingClientRect();
    // The small allowance keeps 1279.9999 device pixels from counting as 1279.
    const scale = Math.max(1, Math.floor(Math.min(room.width * ratio / SCREEN_WIDTH,
                                                  room.height * ratio / SCREEN_HEIGHT) + 1e-6));
    const width = SCREEN_WIDTH * scale / ratio;
    const height = SCREEN_HEIGHT * scale / ratio;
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
  document.addEventListener("webkitfullscreenchange", fit);
  (function watchRatio() {
    matchMedia(`(resolution: ${window.devicePixelRatio || 1}dppx)`)
      .addEventListener("change", () => { fit(); watchRatio(); }, { once: true });
  })();

  // The help folds away on small screens; its summary opens it again.
  const small = matchMedia("(max-width: 600px), (max-height: 500px)");
  const foldHelp = () => { help.open = !small.matches && !filling(); };
  small.addEventListener("change", foldHelp);
  foldHelp();
  fit();

  // For measuring the frame work and the pace in the browser, the times of
  // the last 8192 presents shown: [present begins, present waits, the
  // animation frame it waited for has come]. A present that a slow display
  // drops never waits: the next present begins in its entry.
  const FRAME_LOG = 8192;
  const frames = [];
  let lastPresentWaited = true;
  window.qiroFrames = frames;

  // The keys the demo uses, with the key codes SDL's layer reads (the codes
  // of the keys themselves). Only these reach the program: SDL's layer would
  // cancel every key it sees.
  const KEY_CODES = { " ": 32, Escape: 27, q: 81, "3": 51, "6": 54, "7": 55, u: 85, i: 73, o: 79, p: 80, c: 67 };
  // SDL's key listeners, registered on this stand-in instead of the document.
  const sdl = {};
  const keyTarget = {
    addEventListener: (type, listener) => { sdl[type] = listener; },
    removeEventListener: (type) => { delete sdl[type]; },
  };
  // The program gets a key event of its own, made from the demo's key: the
  // same for a key typed with Shift or Caps Lock and for an on-screen control.
  const toSdl = (type, key, keyCode = KEY_CODES[key]) => {
    if (sdl[type]) sdl[type]({ type, key, keyCode, location: 0, preventDefault() {} });
  };

  // The demo's key of a browser key event: letters in lower case (Shift and
  // Caps Lock act as without), "" for any other key, for a shortcut and for
  // the numeric keypad's digits, which the demo does not use. A key whose
  // character is no Latin letter or digit (й on a Cyrillic layout, " on the
  // French 3 key) counts by its place on the keyboard: KeyQ is q, Digit3 is
  // 3, so that every layout reaches every key; a Latin layout keeps its own
  // letters where they are printed.
  const NUMPAD = 3;
  const onKeypad = (event) => event.location === NUMPAD || /^Numpad/.test(event.code || "");
  const folded = (key) => (key && key.length === 1 ? key.toLowerCase() : key);
  function demoKey(event) {
    if (event.ctrlKey || event.altKey || event.metaKey || onKeypad(event)) return "";
    const key = folded(event.key);
    if (key in KEY_CODES) return key;
    if (/^[a-z0-9]$/.test(key || "")) return "";
    const place = /^(?:Key([A-Z])|Digit([0-9]))$/.exec(event.code || "");
    const byPlace = place ? (place[1] || place[2]).toLowerCase() : "";
    return byPlace in KEY_CODES ? byPlace : "";
  }
  // A key's own name for its press and release: its place, so that a release
  // that comes with another character (Shift let go first) still frees it.
  const keyId = (event) => event.code || folded(event.key);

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
  function holdKey(key, keyCode = KEY_CODES[key]) {
    const entry = [key, performance.now(), 0];
    keyLog.push(entry);
    toSdl("keydown", key, keyCode);
    return () => {
      const left = entry[1] + HOLD_MS - performance.now();
      setTimeout(() => {
        entry[2] = performance.now();
        toSdl("keyup", key, keyCode);
      }, Math.max(0, left));
    };
  }

  // The screen stays on while the demo plays (a viewer who only watches
  // touches nothing for minutes): a wake lock, asked for in the start
  // gesture and again whenever the page is shown, let go at the end and
  // while the page is hidden (the browser lets go of it then itself). Where
  // there is none, or the browser refuses, the demo plays as before.
  let screenLock = null;
  function keepScreenOn() {
    if (state !== "running" || document.hidden || screenLock || !navigator.wakeLock) return;
    let asked;
    try {
      asked = navigator.wakeLock.request("screen");
    } catch (error) {
      return;
    }
    screenLock = asked;
    Promise.resolve(asked).then((sentinel) => {
      if (screenLock !== asked) {
        sentinel.release().catch(() => {});
        return;
      }
      screenLock = sentinel;
      sentinel.addEventListener("release", () => { if (screenLock === sentinel) screenLock = null; });
    }, (error) => {
      if (screenLock === asked) screenLock = null;
      console.warn(`The screen may turn off: ${error}`);
    });
  }
  function letScreenSleep() {
    const lock = screenLock;
    screenLock = null;
    if (lock && typeof lock.release === "function") lock.release().catch(() => {});
  }

  // The sound. The program's audio context is made, or resumed, inside the
  // viewer's start gesture (Safari keeps one made later, from a timer,
  // suspended); the program's own `new AudioContext()` then gets it. The page
  // suspends it while hidden, resumes it on the next gesture or showing when
  // the system has stopped it (a call, another app's sound), and closes it
  // after the end.
  const audioContexts = [];
  window.qiroAudioContexts = audioContexts;
  // The contexts the page itself has suspended while it is hidden.
  const suspendedHere = new Set();
  let AudioContextClass = null;
  let readyContext = null;
  for (const name of ["AudioContext", "webkitAudioContext"]) {
    const Original = window[name];
    if (typeof Original !== "function") continue;
    AudioContextClass = AudioContextClass || Original;
    window[name] = class extends Original {
      constructor(...args) {
        if (readyContext && args.length === 0) {
          const context = readyContext;
          readyContext = null;
          return context;
        }
        super(...args);
        addContext(this);
      }
    };
  }
  // A context that the system stops while the demo plays (a call, an alarm,
  // another app's sound) may stay stopped until the page resumes it, which
  // a browser allows only in a gesture: one line asks for one.
  function addContext(context) {
    audioContexts.push(context);
    context.addEventListener("statechange", () => {
      if (context.state === "running") {
        if (audioContexts.every((each) => each.state === "running")) soundLine.hidden = true;
        soundStarted();
      } else if ((context.state === "suspended" || context.state === "interrupted") && state === "running" &&
                 !document.hidden && !suspendedHere.has(context)) {
        soundLine.hidden = false;
      }
    });
  }
  const gestureText = coarse && fine ? "click, tap or press a key" : coarse ? "tap" : "click or press a key";
  soundLine.textContent = `The sound has stopped: ${gestureText} to bring it back.`;

  // Web Audio on an iPhone follows the ring/silent switch unless the page
  // asks for playback.
  try {
    if (navigator.audioSession) navigator.audioSession.type = "playback";
  } catch (error) {
    // (An older session API: the sound follows the switch.)
  }

  // Called inside a gesture's handler.
  function wakeSound() {
    if (!AudioContextClass) return;
    if (!audioContexts.length) {
      try {
        readyContext = new AudioContextClass();
        addContext(readyContext);
      } catch (error) {
        console.warn(`No audio context: ${error}`);
        return;
      }
    }
    resumeSound();
  }

  let soundWarned = false;
  function resumeSound() {
    if (state === "ended" || document.hidden) return;
    for (const context of audioContexts) {
      if (context.state === "suspended" || context.state === "interrupted") {
        context.resume().then(soundStarted, (error) => soundFailed(String(error)));
      }
    }
  }
  // A sound that has started after all takes its notice away.
  function soundStarted() {
    if (!soundWarned || audioContexts.some((context) => context.state !== "running")) return;
    soundWarned = false;
    notice.hidden = true;
  }
  // The sound was asked for and did not start: says so, once, in one line.
  function soundFailed(why) {
    if (soundWarned || state === "ended") return;
    soundWarned = true;
    notice.textContent = "No sound: the browser did not let the page start it" + (why ? ` (${why})` : "") +
      ". A tap, click or key may start it.";
    notice.hidden = false;
  }
  const checkSound = () => setTimeout(() => {
    if (state === "running" && !document.hidden &&
        audioContexts.some((context) => context.state === "suspended" || context.state === "interrupted")) {
      soundFailed("");
    }
  }, 3000);
  for (const type of ["pointerdown", "keydown", "touchend"]) {
    document.addEventListener(type, () => { if (state === "running") resumeSound(); }, true);
  }

  function pageHidden() {
    letScreenSleep();
    for (const context of audioContexts) {
      if (context.state === "running") {
        suspendedHere.add(context);
        context.suspend().catch(() => {});
      }
    }
  }
  function pageShown() {
    // The sound goes on with the first picture.
    requestAnimationFrame(() => {
      if (document.hidden) return;
      suspendedHere.clear();
      if (state === "running") {
        keepScreenOn();
        resumeSound();
      }
    });
  }
  document.addEventListener("visibilitychange", () => { if (document.hidden) pageHidden(); else pageShown(); });
  // Back and forward: the page may be kept whole in the browser's cache.
  // Emscripten's SDL layer listens for `unload`, which keeps a page out of
  // that cache; the demo needs no word of it (its end is the page's end).
  const addListener = window.addEventListener;
  window.addEventListener = function (type, ...rest) {
    if (type === "unload") return;
    return addListener.call(this, type, ...rest);
  };
  window.addEventListener("pagehide", pageHidden);
  window.addEventListener("pageshow", (event) => { if (event.persisted) pageShown(); });

  function ended(status) {
    if (state === "ended") return;
    state = "ended";
    startScreenGone();
    letScreenSleep();
    soundLine.hidden = true;
    leaveFullscreen();
    for (const context of audioContexts) {
      if (context.state !== "closed") context.close().catch(() => {});
    }
    const text = status === 1 || status === 0 ? "The demo has ended."
      : "The demo could not run" + (lastError ? ": " + lastError : ".");
    say(text);
    tell(text);
    again.hidden = false;
    again.focus();
  }

  // The program, fetched here (support.js has preloaded it, once it found
  // that the browser can run it) so that the progress bar can count its
  // bytes; Emscripten's glue instantiates it through Module.instantiateWasm.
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
  let generatorsDone = false;

  // Called inside the viewer's gesture (a click, a tap, a key).
  function start(event) {
    if (state !== "ready") return;
    if (event) event.preventDefault();
    state = "running";
    wakeSound();
    keepScreenOn();
    startScreenGone();
    // Until the generators are done the progress stays on the screen.
    if (generatorsDone) {
      overlay.hidden = true;
    } else {
      message.textContent = "Starting…";
    }
    generated.then((ok) => {
      if (!ok) return;
      overlay.hidden = true;
      run();
    });
  }

  function run() {
    checkSound();
    // Runs until the first present, then in steps, one per animation frame.
    Module.ccall("main", "number", ["number", "number"], [0, 0], { async: true })
      .then(ended, (error) => {
        if (error && error.name === "ExitStatus") return ended(error.status);
        lastError = lastError || String(error);
        ended(-1);
      });
    // The program has its keys by now (SDL's layer listens from its start):
    // the calm mode's key, pressed for the viewer who chose it.
    if (calmMode.checked && state === "running") holdKey("c")();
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
      say(reducedMotion.matches ? "start with the button below" : startText);
      calmChoice.hidden = false;
      startButton.hidden = false;
      startButton.focus({ preventScroll: true });
      generated = generate();
      generated.then((ok) => { generatorsDone = ok; });
    },
    onExit: (status) => ended(status),
    onAbort: (what) => {
      lastError = lastError || String(what);
      ended(-1);
    },
    onPresentStart: (time) => {
      if (!lastPresentWaited && frames.length) {
        frames[frames.length - 1] = [time, time, time];
      } else {
        if (frames.length >= FRAME_LOG) frames.splice(0, FRAME_LOG / 2);
        frames.push([time, time, time]);
      }
      lastPresentWaited = false;
    },
    onPresent: (time) => {
      lastPresentWaited = true;
      if (frames.length) frames[frames.length - 1][1] = time;
    },
    onFrame: (time) => {
      if (frames.length) frames[frames.length - 1][2] = time;
    },
    // Every present writes the whole window, so SDL need not read the canvas
    // back when the present locks the window surface.
    screenIsReadOnly: true,
  };

  startButton.addEventListener("click", start);
  // A click or tap anywhere on the start screen starts too, but for a
  // viewer who asks for reduced motion, who starts with the button.
  overlay.addEventListener("click", (event) => {
    if (event.target !== again && event.target !== startButton && !calmChoice.contains(event.target) &&
        !reducedMotion.matches) start(event);
  });
  // On the document, so that the demo's keys are cancelled before anything
  // on the window sees them. A focused control keeps its own keys on the
  // start screen (Enter on the Fullscreen button presses that button).
  // A held key acts once: its repeats are cancelled, not passed on.
  // The keys held, by their place on the keyboard (keyId), with the demo's
  // key each was pressed as.
  const held = new Map();
  document.addEventListener("keydown", (event) => {
    // Alt+Enter: fullscreen and back, as on the desktop.
    if (event.altKey && !event.ctrlKey && !event.metaKey && event.key === "Enter") {
      event.preventDefault();
      if (!event.repeat) toggleFullscreen();
      return;
    }
    if (state === "ready") {
      const modified = event.ctrlKey || event.altKey || event.metaKey;
      const onControl = event.target instanceof Element && event.target.closest("button, summary, a, details, input, label");
      if (!modified && !onControl && !reducedMotion.matches && (event.key === "Enter" || event.key === " ")) start(event);
      return;
    }
    const key = state === "running" ? demoKey(event) : "";
    if (!key) return;
    event.preventDefault();
    const id = keyId(event);
    if (event.repeat || held.has(id)) return;
    held.set(id, key);
    toSdl("keydown", key);
  });
  document.addEventListener("keyup", (event) => {
    const id = keyId(event);
    const key = held.get(id);
    if (key === undefined) return;
    held.delete(id);
    if (state === "running") toSdl("keyup", key);
  });
  // (SDL's layer lets go of its keys when the window loses the focus.)
  window.addEventListener("blur", () => held.clear());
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
  // mouse's main button) is down, and at least HOLD_MS. Enter on a focused
  // control presses it too.
  for (const button of pad.querySelectorAll("button[data-key]")) {
    const key = button.dataset.key;
    let release = null;
    let pointer = null;
    const up = (event) => {
      if (!release || event.pointerId !== pointer) return;
      release();
      release = null;
      button.classList.remove("down");
    };
    button.addEventListener("pointerdown", (event) => {
      if (state !== "running" || release || event.button !== 0 || !event.isPrimary) return;
      event.preventDefault();
      if (button.setPointerCapture) button.setPointerCapture(event.pointerId);
      button.classList.add("down");
      pointer = event.pointerId;
      release = holdKey(key);
    });
    button.addEventListener("pointerup", up);
    button.addEventListener("pointercancel", up);
    button.addEventListener("lostpointercapture", up);
    button.addEventListener("click", (event) => {
      if (event.detail === 0 && state === "running") holdKey(key)();
    });
  }

  // The button, a double click or a double tap on the picture: fullscreen,
  // or where the page cannot have it, the view that fills the window. The
  // view holds the canvas, whose own mouse and touch events SDL's layer takes.
  function filling() {
    return document.documentElement.classList.contains("fill");
  }
  function toggleFill() {
    document.documentElement.classList.toggle("fill");
    foldHelp();
    fit();
  }
  function inFullscreen() {
    return !!(document.fullscreenElement || document.webkitFullscreenElement);
  }
  function leaveFullscreen() {
    if (!inFullscreen()) return;
    const exit = document.exitFullscreen || document.webkitExitFullscreen;
    const done = exit.call(document);
    if (done && done.catch) done.catch(() => {});
  }
  function toggleFullscreen() {
    if (!canFullscreen) {
      toggleFill();
    } else if (inFullscreen()) {
      leaveFullscreen();
    } else if (stage.requestFullscreen) {
      stage.requestFullscreen().catch((error) => console.warn(`No fullscreen: ${error}`));
    } else {
      stage.webkitRequestFullscreen();
    }
  }
  fullscreen.addEventListener("click", toggleFullscreen);
  document.getElementById("unfill").addEventListener("click", toggleFill);
  // (A double tap may bring a dblclick after it as well: the tap has
  // toggled already.)
  let lastTouchUp = -Infinity;
  view.addEventListener("dblclick", () => {
    if (performance.now() - lastTouchUp > 1000) toggleFullscreen();
  });
  // Escape in fullscreen: the demo's, where the keyboard can be locked.
  const lockEscape = () => {
    if (!keyboardLock) return;
    if (inFullscreen()) {
      navigator.keyboard.lock(["Escape"]).catch((error) => console.warn(`Escape leaves fullscreen: ${error}`));
    } else {
      navigator.keyboard.unlock();
    }
  };
  document.addEventListener("fullscreenchange", lockEscape);
  document.addEventListener("webkitfullscreenchange", lockEscape);

  // Touch gestures on the picture: a double tap toggles fullscreen, a swipe
  // to the left moves on to the next part. Each finger is followed on its
  // own; a swipe that begins near the screen's edge is the system's (Back on
  // Android), not the demo's.
  const EDGE = 24;
  const touches = new Map();
  let lastTap = null;
  view.addEventListener("pointerdown", (event) => {
    if (event.pointerType === "mouse") return;
    const nearEdge = event.clientX < EDGE || event.clientX > window.innerWidth - EDGE ||
                     event.clientY < EDGE || event.clientY > window.innerHeight - EDGE;
    touches.set(event.pointerId, { x: event.clientX, y: event.clientY, nearEdge });
  });
  view.addEventListener("pointerup", (event) => {
    const down = touches.get(event.pointerId);
    if (event.pointerType === "mouse" || !down) return;
    lastTouchUp = performance.now();
    touches.delete(event.pointerId);
    const dx = event.clientX - down.x;
    const dy = event.clientY - down.y;
    if (Math.hypot(dx, dy) > 20) {
      lastTap = null;
      if (!down.nearEdge && dx < -60 && Math.abs(dy) < Math.abs(dx) / 2 && state === "running") holdKey(" ")();
      return;
    }
    if (lastTap && event.timeStamp - lastTap.time < 400 &&
        Math.hypot(event.clientX - lastTap.x, event.clientY - lastTap.y) < 40) {
      lastTap = null;
      toggleFullscreen();
    } else {
      lastTap = { x: event.clientX, y: event.clientY, time: event.timeStamp };
    }
  });
  view.addEventListener("pointercancel", (event) => { touches.delete(event.pointerId); });

  // The program's glue, once the browser is known to run it.
  const program = document.createElement("script");
  program.id = "program";
  program.src = "qirodemo.js";
  program.async = true;
  document.body.appendChild(program);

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
