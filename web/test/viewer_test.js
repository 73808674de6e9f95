// The web page for viewers beyond the desktop's mouse and keyboard, in a real
// headless Chromium:
//   node viewer_test.js SITE SHOTCHECK SHOTS
// A phone with touch (the on-screen controls), the keys and their repeats
// (other layouts, Shift let go first), a phone without fullscreen, small
// screens, reduced motion and the calm mode, the picture's size at several
// device pixel ratios, fullscreen's keys, the browser's own keys, a hidden
// tab with the screen's wake lock, the sound stopped by the system, and Back
// and Forward (offline play is offline_test.js's). SITE is the built page,
// SHOTCHECK the desktop end-to-end test's checker, SHOTS a folder for the
// screenshots (phone-portrait.png and phone-landscape.png are the README's).
// Prints one "ok:" line per case and exits 0, or "FAIL: ..." and exits 1.
"use strict";
const fs = require("fs");
const path = require("path");
const { sleep, until, canvasPpm, press, Failure, check, overlayText, accepts,
        watchProgramKeys, fakeWakeLock, runInChromium, KEY_CODES } = require("./harness.js");

const [site, shotcheck, shots] = process.argv.slice(2);
if (!shots) {
  console.error("usage: node viewer_test.js SITE SHOTCHECK SHOTS");
  process.exit(64);
}
fs.mkdirSync(shots, { recursive: true });

// True when the desktop checker accepts the canvas as the part KIND.
async function showing(page, kind) {
  const file = path.join(shots, `${kind}.ppm`);
  fs.writeFileSync(file, await canvasPpm(page));
  return accepts(shotcheck, kind, file);
}

const running = (page, frames = 30) => until("presents", 15000, () => page.evaluate((n) => window.qiroFrames.length > n, frames));

// The picture's size and place in device pixels, and the room it has.
function measure(page) {
  return page.evaluate(() => {
    const ratio = window.devicePixelRatio;
    const canvas = document.getElementById("screen").getBoundingClientRect();
    const room = (document.fullscreenElement ? document.fullscreenElement.querySelector("#view") : document.getElementById("view"))
      .getBoundingClientRect();
    return {
      ratio,
      width: canvas.width * ratio,
      height: canvas.height * ratio,
      left: canvas.left * ratio,
      top: canvas.top * ratio,
      room: [room.width * ratio, room.height * ratio],
      inside: canvas.left >= room.left - 0.01 && canvas.top >= room.top - 0.01 &&
              canvas.right <= room.right + 0.01 && canvas.bottom <= room.bottom + 0.01,
    };
  });
}

// Device pixels per demo pixel: a whole number, the same both ways, the
// largest that fits, and the picture's corner on a device pixel.
function wholeAndLargest(m, what) {
  const scale = m.width / 320;
  // Layout keeps CSS lengths in 64ths of a pixel; painting puts them on the
  // nearest device pixel.
  const near = (value) => Math.abs(value - Math.round(value)) <= m.ratio / 64 + 1e-3;
  check(near(scale) && Math.abs(m.height / 240 - scale) < 0.02 && near(m.left) && near(m.top) && m.inside,
        `${what}: the picture is ${m.width} x ${m.height} device pixels at (${m.left}, ${m.top}) in ${m.room.join(" x ")}`);
  const n = Math.round(scale);
  check(n === Math.max(1, Math.floor(Math.min(m.room[0] / 320, m.room[1] / 240) + 1e-6)),
        `${what}: ${n} device pixels per demo pixel where ${m.room.join(" x ")} device pixels leave room for more`);
  return n;
}

// wholeAndLargest once the page has laid itself out anew after a change of
// size (a resize, a turn, fullscreen): tried for up to 3 s.
async function settled(page, what) {
  const end = Date.now() + 3000;
  for (;;) {
    try {
      return wholeAndLargest(await measure(page), what);
    } catch (error) {
      if (!(error instanceof Failure) || Date.now() > end) throw error;
      await sleep(50);
    }
  }
}

// The page as the screen shows it: a screenshot of the picture in device
// pixels, over a checkerboard of demo pixels drawn on the canvas. Gives the
// lengths of the runs of one colour along the middle row and column, the
// partial ones at the edges left out.
async function shownRuns(page) {
  const clip = await page.evaluate(() => {
    const box = document.getElementById("screen").getBoundingClientRect();
    return { x: box.x, y: box.y, width: box.width, height: box.height };
  });
  const png = await page.screenshot({ clip, encoding: "base64" });
  return page.evaluate(async (data) => {
    const image = new Image();
    image.src = `data:image/png;base64,${data}`;
    await image.decode();
    const canvas = document.createElement("canvas");
    canvas.width = image.width;
    canvas.height = image.height;
    const context = canvas.getContext("2d");
    context.drawImage(image, 0, 0);
    const runs = (pixels) => {
      const lengths = [];
      let length = 0;
      for (let i = 0; i < pixels.length; i += 4) {
        const lit = pixels[i] > 127;
        if (i > 0 && lit !== pixels[i - 4] > 127) {
          lengths.push(length);
          length = 0;
        }
        length++;
      }
      return lengths.slice(1);
    };
    return {
      across: runs(context.getImageData(0, Math.floor(image.height / 2), image.width, 1).data),
      down: runs(context.getImageData(Math.floor(image.width / 2), 0, 1, image.height).data),
    };
  }, png);
}

// Every demo pixel the same n device pixels wide and high on the screen.
async function evenPixels(page, n, what) {
  const { across, down } = await shownRuns(page);
  check(across.length > 100 && across.every((length) => length === n) && down.length > 70 && down.every((length) => length === n),
        `${what}: demo pixels shown ${[...new Set(across)].join(", ")} device pixels wide and ` +
        `${[...new Set(down)].join(", ")} high, not all ${n}`);
}

// [device pixel ratio] x [landscape, portrait] x [in the page, fullscreen].
async function pictureSizes(browser, url) {
  const page = await browser.newPage();
  await page.goto(url);
  await until("the start screen", 20000, async () => /start/.test(await overlayText(page)));
  // A checkerboard of demo pixels on the canvas, the start screen out of the way.
  await page.evaluate(() => {
    document.getElementById("overlay").hidden = true;
    const context = document.getElementById("screen").getContext("2d");
    const board = context.createImageData(320, 240);
    for (let y = 0; y < 240; y++) {
      for (let x = 0; x < 320; x++) {
        const i = 4 * (y * 320 + x);
        board.data.fill((x + y) % 2 ? 255 : 0, i, i + 3);
        board.data[i + 3] = 255;
      }
    }
    context.putImageData(board, 0, 0);
  });
  const seen = [];
  for (const ratio of [1, 1.25, 1.5, 2, 3]) {
    for (const [width, height] of [[1000, 560], [560, 1000]]) {
      await page.setViewport({ width, height, deviceScaleFactor: ratio });
      await sleep(100);
      const what = `${width} x ${height} at ${ratio}`;
      const inPage = await settled(page, what);
      await evenPixels(page, inPage, what);
      // (On a small window the button is in the folded help.)
      await page.evaluate(() => { document.getElementById("help").open = true; });
      await page.click("#fullscreen");
      await until("fullscreen", 5000, () => page.evaluate(() => !!document.fullscreenElement));
      await sleep(100);
      const full = await settled(page, `${what}, fullscreen`);
      await evenPixels(page, full, `${what}, fullscreen`);
      await page.evaluate(() => document.exitFullscreen());
      await until("the end of fullscreen", 5000, () => page.evaluate(() => !document.fullscreenElement));
      seen.push(`${ratio}/${width > height ? "landscape" : "portrait"}: ${inPage}, ${full} full`);
    }
  }
  await page.close();
  console.log(`ok: whole device pixels per demo pixel, the largest that fits, each demo pixel as wide on the screen (${seen.join("; ")})`);
}

// The scroller's text is drawn in the colours of its bars (demo/tables.hpp)
// over the moving background bars.
const TEXT_COLOURS = (() => {
  const tables = fs.readFileSync(path.join(__dirname, "../../demo/tables.hpp"), "utf8");
  const list = /TEXT_BAR_COLOURS = \{([^}]*)\}/.exec(tables)[1];
  return list.match(/0x[0-9A-Fa-f]{6}/g).map(Number);
})();

// The top 8 rows of the canvas (the scroller's text) as a mask of the text's
// pixels.
const textStrip = (page) =>
  page.evaluate((colours) => {
    const text = new Set(colours);
    const data = document.getElementById("screen").getContext("2d").getImageData(0, 0, 320, 8).data;
    let mask = "";
    for (let i = 0; i < data.length; i += 4) mask += text.has((data[i] << 16) | (data[i + 1] << 8) | data[i + 2]) ? "1" : "0";
    return mask;
  }, TEXT_COLOURS);

// Taps an on-screen control and checks that the program got the key's own
// code, pressed once and held long enough for the demo's once-a-frame look at
// the keys.
async function tapControl(page, key) {
  const before = await page.evaluate(() => [window.qiroKeys.length, window.programKeys.length]);
  await page.tap(`#pad button[data-key="${key}"]`);
  const held = await until(`the key ${JSON.stringify(key)} to be let go`, 2000, () =>
    page.evaluate((from) => {
      const entry = window.qiroKeys[from];
      return entry && entry[2] ? entry[2] - entry[1] : 0;
    }, before[0]));
  check(held >= 50, `the control ${JSON.stringify(key)} held its key only ${held} ms`);
  const got = await page.evaluate((from) => window.programKeys.slice(from), before[1]);
  const want = [["keydown", KEY_CODES[key]], ["keyup", KEY_CODES[key]]];
  check(JSON.stringify(got.map(([type, code]) => [type, code])) === JSON.stringify(want),
        `the control ${JSON.stringify(key)} gave the program ${JSON.stringify(got)}, not key code ${KEY_CODES[key]} pressed once`);
}

const SWIPES = [
  ["a swipe from the right edge", 0.999, 0.6, false],
  ["a swipe across the middle", 0.8, 0.3, true],
];

async function phone(browser, url) {
  const page = await browser.newPage();
  await page.evaluateOnNewDocument(watchProgramKeys);
  const errors = [];
  page.on("pageerror", (error) => errors.push(String(error)));
  await page.setViewport({ width: 390, height: 844, deviceScaleFactor: 3, isMobile: true, hasTouch: true });
  await page.goto(url);
  await until("the start screen", 20000, async () => (await overlayText(page)) === "tap to start");
  const layout = await page.evaluate(() => ({
    helpOpen: document.getElementById("help").open,
    hint: document.getElementById("fullscreen-hint").textContent,
    controls: [...document.querySelectorAll("#pad button")].map((button) => {
      const box = button.getBoundingClientRect();
      return [button.dataset.key, box.width, box.height];
    }),
  }));
  check(!layout.helpOpen, "the help is not folded away on the phone");
  check(layout.hint === "or double-tap the picture", `the fullscreen hint says "${layout.hint}"`);
  check(layout.controls.length === 9 && layout.controls.every(([, w, h]) => w >= 44 && h >= 44),
        `the controls are too small or missing: ${JSON.stringify(layout.controls)}`);
  const portrait = await settled(page, "the phone upright");

  // A tap starts the demo.
  await page.tap("#overlay");
  await running(page);
  await sleep(4000);
  check(await showing(page, "balls"), "the balls part is not showing after the tap");
  await page.screenshot({ path: path.join(shots, "phone-portrait.png") });

  // Speed 4 (the scroll text begins with spaces), then the next part.
  await tapControl(page, "p");
  await tapControl(page, " ");
  await sleep(4000);
  check(await showing(page, "scroller"), "the Next control did not move on to the ball scroller");

  // Speed 0 stops the text; speed 4 moves it again.
  await tapControl(page, "u");
  await sleep(300);
  const still = await textStrip(page);
  await sleep(300);
  check(still.split("1").length > 100 && (await textStrip(page)) === still, "the text still moves after the speed 0 control");
  await tapControl(page, "p");
  await sleep(300);
  const moved = await textStrip(page);
  check(moved !== still, `the text does not move after the speed 4 control (${still.split("1").length - 1} text pixels)`);

  // Swipes to the left on the picture: [name, from, to (x in the view, as a
  // share of its width), moves on]. One from the screen's right edge is the
  // system's Back gesture, not the demo's. (Upright, the picture spans the
  // screen's width.)
  for (const [name, from, to, moves] of SWIPES) {
    const before = await page.evaluate(() => window.qiroKeys.length);
    const [x0, x1, y] = await page.evaluate((from, to) => {
      const box = document.getElementById("view").getBoundingClientRect();
      return [box.left + box.width * from, box.left + box.width * to, box.top + box.height / 2];
    }, from, to);
    await page.touchscreen.touchStart(x0, y);
    for (let step = 1; step <= 5; step++) await page.touchscreen.touchMove(x0 + (x1 - x0) * step / 5, y);
    await page.touchscreen.touchEnd();
    await sleep(300);
    const keys = await page.evaluate((from) => window.qiroKeys.slice(from).map(([key]) => key), before);
    check(JSON.stringify(keys) === JSON.stringify(moves ? [" "] : []), `${name}: the demo got ${JSON.stringify(keys)}`);
  }

  // Turned: the picture grows to what fits beside the controls.
  await page.setViewport({ width: 844, height: 390, deviceScaleFactor: 3, isMobile: true, hasTouch: true, isLandscape: true });
  await sleep(300);
  const landscape = await settled(page, "the phone turned");
  await page.screenshot({ path: path.join(shots, "phone-landscape.png") });

  // A double tap on the picture: fullscreen, and again: back.
  const centre = await page.evaluate(() => {
    const box = document.getElementById("view").getBoundingClientRect();
    return [box.left + box.width / 2, box.top + box.height / 2];
  });
  const doubleTap = async () => {
    await page.touchscreen.tap(...centre);
    await sleep(120);
    await page.touchscreen.tap(...centre);
  };
  await doubleTap();
  await until("fullscreen after a double tap", 5000, () => page.evaluate(() => !!document.fullscreenElement));
  await sleep(200);
  const full = await settled(page, "the phone turned, fullscreen");
  await sleep(500);
  await doubleTap();
  await until("the end of fullscreen after a double tap", 5000, () => page.evaluate(() => !document.fullscreenElement));

  // A mouse's other buttons press no control.
  const control = await page.evaluate(() => {
    const box = document.querySelector('#pad button[data-key="7"]').getBoundingClientRect();
    return [box.left + box.width / 2, box.top + box.height / 2, window.qiroKeys.length];
  });
  for (const button of ["right", "middle"]) await page.mouse.click(control[0], control[1], { button });
  await sleep(300);
  const pressed = await page.evaluate((from) => window.qiroKeys.slice(from), control[2]);
  check(pressed.length === 0, `the right and middle mouse buttons pressed ${JSON.stringify(pressed)}`);

  // The other controls (the balls' twice, to leave them as they were).
  for (const key of ["i", "o", "3", "3", "6", "6", "7", "7"]) await tapControl(page, key);

  // End: the fade, then the page says so.
  await tapControl(page, "Escape");
  await until("the page to say that the demo ended", 15000, async () => (await overlayText(page)) === "The demo has ended.");
  check(errors.length === 0, `errors on the page: ${errors.join("; ")}`);
  await page.close();
  console.log(`ok: phone: tap to start, every on-screen control gives its key's own code, Next, speed 0 and 4, End, ` +
              `a swipe for the next part but not from the edge, no control pressed by the other mouse buttons; ` +
              `${portrait} device pixels per demo pixel upright, ${landscape} turned, ${full} in fullscreen (double tap)`);
}

// Dispatches a key press at the focused element (or the body) and tells
// whether anything on the page cancelled it. F5, F11 and Ctrl+R are not sent
// through the browser's input, which would act on them.
function sendKey(page, key, keyCode, modifiers = {}) {
  return page.evaluate((key, keyCode, modifiers) => {
    const event = new KeyboardEvent("keydown", { key, keyCode, bubbles: true, cancelable: true, ...modifiers });
    (document.activeElement || document.body).dispatchEvent(event);
    document.dispatchEvent(new KeyboardEvent("keyup", { key, keyCode, bubbles: true, cancelable: true, ...modifiers }));
    return event.defaultPrevented;
  }, key, keyCode, modifiers);
}

// The browser's keys, never the page's: [name, key, keyCode, modifiers].
const BROWSER_KEYS = [
  ["F5", "F5", 116, {}],
  ["F11", "F11", 122, {}],
  ["Tab", "Tab", 9, {}],
  ["Shift+Tab", "Tab", 9, { shiftKey: true }],
  ["Ctrl+R", "r", 82, { ctrlKey: true }],
  ["Cmd+R", "r", 82, { metaKey: true }],
  ["Ctrl+P", "p", 80, { ctrlKey: true }],
  ["Ctrl+Q", "q", 81, { ctrlKey: true }],
];

async function browserKeysLeftAlone(page, when) {
  for (const [name, key, keyCode, modifiers] of BROWSER_KEYS) {
    check(!(await sendKey(page, key, keyCode, modifiers)), `${name} is cancelled ${when}`);
  }
}

// Controls on the start screen: [name, selector, their state, undoing it].
const ENTER_ON_CONTROLS = [
  ["the Fullscreen button", "#fullscreen", () => !!document.fullscreenElement, () => document.exitFullscreen()],
  ["the help's summary", "#summary", () => document.getElementById("help").open,
   () => { document.getElementById("help").open = true; }],
];

async function keys(browser, url) {
  const page = await browser.newPage();
  await page.evaluateOnNewDocument(() => {
    window.keyLog = [];
    window.addEventListener("keydown", (event) => window.keyLog.push([event.key, event.defaultPrevented]));
  });
  await page.goto(url);
  await until("the start screen", 20000, async () => (await overlayText(page)) === "click or press Enter to start");

  // For a screen reader: a start button, focused; the picture an image with
  // a description; the title a heading (not inside the help's summary,
  // which is a button).
  const roles = await page.evaluate(() => {
    const focused = document.activeElement;
    const canvas = document.getElementById("screen");
    return {
      start: focused.tagName === "BUTTON" && focused.id === "start" && /start/i.test(focused.textContent),
      picture: canvas.getAttribute("role") === "img" && !!canvas.getAttribute("aria-label"),
      heading: !!document.querySelector("h1") && !document.querySelector("summary h1, summary [role=heading]"),
    };
  });
  check(roles.start && roles.picture && roles.heading, `for a screen reader: ${JSON.stringify(roles)}`);

  // On the start screen only Enter and Space start; Tab reaches every
  // control, with its focus shown.
  await browserKeysLeftAlone(page, "on the start screen");
  for (const key of ["a", "Escape", "p"]) await sendKey(page, key, key.toUpperCase().charCodeAt(0));
  check((await overlayText(page)) === "click or press Enter to start", "a key other than Enter or Space started the demo");
  const focused = [];
  for (let i = 0; i < 2; i++) {
    await page.keyboard.press("Tab");
    focused.push(await page.evaluate(() => {
      const element = document.activeElement;
      return `${element.id || element.tagName.toLowerCase()}${element.matches(":focus-visible") && getComputedStyle(element).outlineStyle !== "none" ? "" : " (focus not shown)"}`;
    }));
  }
  check(focused.join(",") === "summary,fullscreen", `Tab went to: ${focused.join(", ")}`);
  // Enter on a focused control presses that control and leaves the start
  // screen as it is.
  for (const [name, selector, pressed, undo] of ENTER_ON_CONTROLS) {
    const before = await page.evaluate(pressed);
    await page.focus(selector);
    await page.keyboard.press("Enter");
    await until(`Enter to press ${name}`, 5000, async () => (await page.evaluate(pressed)) !== before);
    await sleep(300);
    check((await overlayText(page)) === "click or press Enter to start" &&
          (await page.evaluate(() => window.qiroFrames.length === 0 && !document.getElementById("start").hidden)),
          `Enter on ${name} left the start screen`);
    await page.evaluate(undo);
    await until(`${name} undone`, 5000, async () => (await page.evaluate(pressed)) === before);
  }
  // The calm mode's choice: a click on it, or Space on it, chooses and
  // starts nothing.
  await page.click("#calm-mode");
  check(await page.evaluate(() => document.getElementById("calm-mode").checked), "a click did not choose the calm mode");
  await page.keyboard.press(" ");
  await sleep(300);
  check((await overlayText(page)) === "click or press Enter to start" &&
        (await page.evaluate(() => !document.getElementById("calm-mode").checked && window.qiroFrames.length === 0)),
        "a click and Space on the calm mode's choice did not just switch it");
  // The warning comes before the start button, in words.
  const warning = await page.evaluate(() => {
    const element = document.getElementById("warning");
    return !element.hidden && element.compareDocumentPosition(document.getElementById("start")) & Node.DOCUMENT_POSITION_FOLLOWING
      ? element.textContent : "";
  });
  check(/^Photosensitivity warning: .*flash/.test(warning), `no warning before the start button: "${warning}"`);
  await page.evaluate(() => document.activeElement.blur());
  await page.keyboard.press(" ");
  await running(page);

  // Running: the browser's keys pass, the demo's are taken and work.
  await browserKeysLeftAlone(page, "while the demo runs");
  // (The focus may first leave the page, to the browser, and come back.)
  let reached = false;
  for (let i = 0; i < 3 && !reached; i++) {
    await page.keyboard.press("Tab");
    reached = await page.evaluate(() => document.activeElement.matches("summary, button"));
  }
  check(reached, "Tab does not move the focus to a control while the demo runs");
  await sleep(3000);
  check(await showing(page, "balls"), "the balls part is not showing");
  const from = await page.evaluate(() => window.keyLog.length);
  await press(page, "p");
  await sleep(200);
  await press(page, " ");
  await sleep(4000);
  check(await showing(page, "scroller"), "Space did not move on to the ball scroller");
  await press(page, "q");
  await until("the page to say that the demo ended", 15000, async () => (await overlayText(page)) === "The demo has ended.");
  // Announced in a live region that was on the page all along.
  await until("the end announced", 2000, () => page.evaluate(() => {
    const region = document.getElementById("announce");
    return region.getAttribute("role") === "status" && region.textContent === "The demo has ended.";
  }));
  const demoKeys = await page.evaluate((from) => window.keyLog.slice(from), from);
  check(demoKeys.length === 3 && demoKeys.every(([, prevented]) => prevented),
        `the demo's keys were not taken while it ran: ${JSON.stringify(demoKeys)}`);

  // Ended: the page takes no key.
  await browserKeysLeftAlone(page, "after the end");
  for (const key of [" ", "Enter", "q"]) {
    check(!(await sendKey(page, key, key === " " ? 32 : key === "Enter" ? 13 : 81)), `${JSON.stringify(key)} is cancelled after the end`);
  }
  await page.close();
  console.log(`ok: keys: ${BROWSER_KEYS.map(([name]) => name).join(", ")} left to the browser on the start screen, ` +
              "while the demo runs and after it ends; only Enter and Space start; Tab reaches the controls with focus shown; the demo's keys work");
}

// Holds key down with the keyboard's repeats as a keyboard sends them, after
// half a second, 30 a second (puppeteer sends a second down as a repeat),
// then lets it go.
async function holdWithRepeats(page, key) {
  await page.keyboard.down(key);
  await sleep(500);
  for (let i = 0; i < 10; i++) {
    await page.keyboard.down(key);
    await sleep(33);
  }
  await page.keyboard.up(key);
}

// The keypad's 3 with Num Lock on (puppeteer's own Numpad3 is Page Down).
async function numpad3(page) {
  const session = await page.createCDPSession();
  const key = { key: "3", code: "Numpad3", windowsVirtualKeyCode: 99, location: 3, isKeypad: true };
  await session.send("Input.dispatchKeyEvent", { type: "keyDown", text: "3", ...key });
  await sleep(100);
  await session.send("Input.dispatchKeyEvent", { type: "keyUp", ...key });
  await session.detach();
}

// A key as a keyboard of another layout sends it: its character (key) and
// its place (code, with the key code of that place), pressed for a few
// frames. Shift is held when shifted.
async function layoutKey(page, key, code, keyCode, { shifted = false, upKey = key, shiftUpFirst = false } = {}) {
  const session = await page.createCDPSession();
  const SHIFT = { key: "Shift", code: "ShiftLeft", windowsVirtualKeyCode: 16, location: 1 };
  const send = (type, fields, modifiers) => session.send("Input.dispatchKeyEvent", { type, modifiers, ...fields });
  if (shifted) await send("rawKeyDown", SHIFT, 8);
  await send("keyDown", { key, code, windowsVirtualKeyCode: keyCode, text: key }, shifted ? 8 : 0);
  await sleep(150);
  if (shifted && shiftUpFirst) await send("keyUp", SHIFT, 0);
  await send("keyUp", { key: upKey, code, windowsVirtualKeyCode: keyCode }, shifted && !shiftUpFirst ? 8 : 0);
  if (shifted && !shiftUpFirst) await send("keyUp", SHIFT, 0);
  await session.detach();
}

// Keys while the demo runs: [name, how, the key code the program gets once
// (null: none, and the browser keeps the key)]. In the balls part; the held
// Space comes last but one, so that the picture can show that it moved on
// by one part, and q ends the demo.
const KEY_PRESSES = [
  ["u", (page) => press(page, "u"), KEY_CODES.u],
  ["i", (page) => press(page, "i"), KEY_CODES.i],
  ["o", (page) => press(page, "o"), KEY_CODES.o],
  ["p", (page) => press(page, "p"), KEY_CODES.p],
  ["Caps Lock U", (page) => press(page, "U"), KEY_CODES.u],
  ["Shift+I", async (page) => {
    await page.keyboard.down("Shift");
    await press(page, "I");
    await page.keyboard.up("Shift");
  }, KEY_CODES.i],
  ["3 held with repeats", (page) => holdWithRepeats(page, "3"), KEY_CODES["3"]],
  ["3 again", (page) => press(page, "3"), KEY_CODES["3"]],
  // The French layout's 3 key: 3 with Shift, " without; Shift let go first,
  // the key's release says ".
  ["French Shift+3, Shift let go first", (page) => layoutKey(page, "3", "Digit3", 51, { shifted: true, upKey: '"', shiftUpFirst: true }),
   KEY_CODES["3"]],
  ["3 after that", (page) => press(page, "3"), KEY_CODES["3"]],
  ["3 let go while Shift is held", async (page) => {
    await page.keyboard.down("3");
    await sleep(150);
    await page.keyboard.down("Shift");
    await page.keyboard.up("3");
    await page.keyboard.up("Shift");
  }, KEY_CODES["3"]],
  ["3 after that", (page) => press(page, "3"), KEY_CODES["3"]],
  // Other layouts: by the key's place where its character is none of the
  // demo's keys' and no Latin letter.
  ["Greek ι (the i key)", (page) => layoutKey(page, "ι", "KeyI", 73), KEY_CODES.i],
  ["Hebrew ם (the o key)", (page) => layoutKey(page, "ם", "KeyO", 79), KEY_CODES.o],
  ["French a (on the q key)", (page) => layoutKey(page, "a", "KeyQ", 65), null],
  ["French é (on the 2 key)", (page) => layoutKey(page, "é", "Digit2", 50), null],
  ["numpad 3", numpad3, null],
  ["6", (page) => press(page, "6"), KEY_CODES["6"]],
  ["6 again", (page) => press(page, "6"), KEY_CODES["6"]],
  ["7", (page) => press(page, "7"), KEY_CODES["7"]],
  ["7 again", (page) => press(page, "7"), KEY_CODES["7"]],
  ["Space held with repeats", (page) => holdWithRepeats(page, " "), KEY_CODES[" "]],
  ["Cyrillic й (the q key)", (page) => layoutKey(page, "й", "KeyQ", 81), KEY_CODES.q],
];

async function keyPresses(browser, url) {
  const page = await browser.newPage();
  await page.evaluateOnNewDocument(watchProgramKeys);
  await page.evaluateOnNewDocument(() => {
    window.keyLog = [];
    window.addEventListener("keydown", (event) => window.keyLog.push([event.keyCode, event.repeat, event.defaultPrevented]));
  });
  await page.goto(url);
  await until("the start screen", 20000, async () => /start/.test(await overlayText(page)));
  check(await page.evaluate(() => !document.getElementById("calm-mode").checked), "the calm mode is chosen without reduced motion");
  await page.click("#start");
  await running(page);
  await sleep(3000);
  check(await showing(page, "balls"), "the balls part is not showing");
  const calmPresses = await page.evaluate((code) => window.programKeys.filter(([, keyCode]) => keyCode === code).length, KEY_CODES.c);
  check(calmPresses === 0, `the calm mode's key was pressed ${calmPresses} times at a start without it`);
  for (const [name, how, code] of KEY_PRESSES) {
    const from = await page.evaluate(() => [window.keyLog.length, window.programKeys.length]);
    await how(page);
    await sleep(200);
    const [browserKeys, programKeys] = await page.evaluate(
      (from) => [window.keyLog.slice(from[0]), window.programKeys.slice(from[1])], from);
    const downs = programKeys.filter(([type]) => type === "keydown").map(([, keyCode]) => keyCode);
    const own = browserKeys.filter(([keyCode]) => keyCode !== 16).map(([keyCode]) => keyCode);
    if (code === null) {
      check(downs.length === 0 && browserKeys.every(([, , prevented]) => !prevented),
            `${name}: the program got ${JSON.stringify(downs)}, the browser's keys ${JSON.stringify(browserKeys)}`);
    } else {
      check(JSON.stringify(downs) === JSON.stringify([code]) && own.every((keyCode) => keyCode === code) &&
            browserKeys.every(([keyCode, , prevented]) => prevented || keyCode === 16),
            `${name}: the program got key presses ${JSON.stringify(downs)} for the browser's ${JSON.stringify(browserKeys)}, ` +
            `not key code ${code} once`);
    }
    if (name === "Space held with repeats") {
      await sleep(4000);
      check(await showing(page, "scroller"), "a held Space did not move on by exactly one part, to the ball scroller");
    }
  }
  await until("the page to say that the demo ended", 15000, async () => (await overlayText(page)) === "The demo has ended.");
  await page.close();
  console.log(`ok: key presses: ${KEY_PRESSES.map(([name, , code]) => `${name} ${code === null ? "left to the browser" : "once"}`).join(", ")}; ` +
              "no calm mode unless chosen");
}

// Where the page cannot go fullscreen (an iPhone's Safari): no Fullscreen
// button and no double-tap hint; the view that fills the window instead,
// with the picture the largest it can be in whole device pixels.
// The Add to Home Screen hint: [name, user agent, started from the Home
// Screen, hinted].
const IPHONE = "Mozilla/5.0 (iPhone; CPU iPhone OS 17_5 like Mac OS X) AppleWebKit/605.1.15 (KHTML, like Gecko) " +
               "Version/17.5 Mobile/15E148 Safari/604.1";
const HOME_SCREEN_HINTS = [
  ["an iPhone's Safari", IPHONE, false, true],
  ["an iPhone, from the Home Screen", IPHONE, true, false],
  ["an Android browser without fullscreen", "Mozilla/5.0 (Linux; Android 14; Pixel 8) AppleWebKit/537.36 (KHTML, like Gecko) " +
   "Chrome/126.0.0.0 Mobile Safari/537.36", false, false],
];

async function withoutFullscreen(browser, url) {
  for (const [name, agent, standalone, hinted] of HOME_SCREEN_HINTS) {
    const page = await browser.newPage();
    await page.setUserAgent(agent);
    await page.evaluateOnNewDocument((standalone) => {
      delete Element.prototype.requestFullscreen;
      delete Element.prototype.webkitRequestFullscreen;
      if (standalone) Object.defineProperty(navigator, "standalone", { configurable: true, value: true });
    }, standalone);
    await page.setViewport({ width: 390, height: 664, deviceScaleFactor: 3, isMobile: true, hasTouch: true });
    await page.goto(url);
    await until("the start screen", 20000, async () => (await overlayText(page)) === "tap to start");
    const hint = await page.evaluate(() => document.getElementById("side").textContent);
    check(/Add to Home Screen/.test(hint) === hinted, `${name}: ${hinted ? "no" : "a"} word of Add to Home Screen`);
    await page.close();
  }
  const page = await browser.newPage();
  await page.setUserAgent(IPHONE);
  await page.evaluateOnNewDocument(() => {
    delete Element.prototype.requestFullscreen;
    delete Element.prototype.webkitRequestFullscreen;
  });
  await page.setViewport({ width: 390, height: 664, deviceScaleFactor: 3, isMobile: true, hasTouch: true });
  await page.goto(url);
  await until("the start screen", 20000, async () => (await overlayText(page)) === "tap to start");
  const offered = await page.evaluate(() => [...document.querySelectorAll("button, span, p")]
    .filter((element) => /fullscreen|double-(tap|click)/i.test(element.textContent) && !element.closest("[hidden]"))
    .map((element) => element.textContent));
  check(offered.length === 0, `without fullscreen the page still offers ${JSON.stringify(offered)}`);
  await page.evaluate(() => { document.getElementById("help").open = true; });
  await page.tap("#fullscreen");
  await sleep(300);
  const side = await page.evaluate(() => document.getElementById("side").getBoundingClientRect().height);
  check(side === 0, `the help still takes ${side} pixels in the view that fills the window`);
  const filled = await settled(page, "the view that fills the window");
  const view = await page.evaluate(() => {
    const box = document.getElementById("view").getBoundingClientRect();
    return [box.width, innerWidth];
  });
  check(view[0] === view[1], `the view is ${view[0]} of the window's ${view[1]} pixels wide`);
  // Its button leads back to the page.
  await page.tap("#unfill");
  await until("the page back, with its help", 3000, () =>
    page.evaluate(() => document.getElementById("side").getBoundingClientRect().height > 0));
  // A double tap on the picture fills the window, once (not back and forth).
  await page.tap("#overlay");
  await running(page);
  const flips = await page.evaluate(() => {
    window.fills = [];
    new MutationObserver(() => window.fills.push(document.documentElement.classList.contains("fill")))
      .observe(document.documentElement, { attributes: true, attributeFilter: ["class"] });
    const box = document.getElementById("view").getBoundingClientRect();
    return [box.left + box.width / 2, box.top + box.height / 2];
  });
  await page.touchscreen.tap(...flips);
  await sleep(120);
  await page.touchscreen.tap(...flips);
  // Safari on an iPhone follows a double tap with a double click (Chromium's
  // touch emulation sends none).
  await page.evaluate(() => document.getElementById("screen").dispatchEvent(
    new MouseEvent("dblclick", { bubbles: true, cancelable: true, detail: 2 })));
  await sleep(1000);
  const fills = await page.evaluate(() => window.fills);
  check(JSON.stringify(fills) === "[true]", `a double tap on the picture filled and left the window: ${JSON.stringify(fills)}`);
  await page.close();
  console.log(`ok: without element fullscreen no Fullscreen button or hint; the window filled, ${filled} device pixels per demo pixel; ` +
              `a double tap fills it once; ${HOME_SCREEN_HINTS.map(([name, , , hinted]) => `${name}: ${hinted ? "" : "no "}Add to Home Screen hint`).join(", ")}`);
}

// A viewer who asks for reduced motion: the warning stands out and only the
// start button starts the demo.
async function reducedMotion(browser, url) {
  const page = await browser.newPage();
  await page.evaluateOnNewDocument(watchProgramKeys);
  await page.emulateMediaFeatures([{ name: "prefers-reduced-motion", value: "reduce" }]);
  await page.goto(url);
  await until("the start screen", 20000, async () => /start/.test(await overlayText(page)));
  check((await overlayText(page)) === "start with the button below", `under reduced motion the page says "${await overlayText(page)}"`);
  const weight = await page.evaluate(() => Number(getComputedStyle(document.getElementById("warning")).fontWeight));
  check(weight >= 700, `the warning is not prominent (font weight ${weight})`);
  await page.evaluate(() => document.activeElement.blur());
  await page.keyboard.press("Enter");
  await page.keyboard.press(" ");
  await page.mouse.click(200, 150);
  await sleep(500);
  check((await overlayText(page)) !== "" && (await page.evaluate(() => window.qiroFrames.length === 0)),
        "under reduced motion a key or a click on the picture started the demo");
  // The calm mode is offered, and chosen already.
  const calm = await page.evaluate(() => {
    const box = document.getElementById("calm-mode");
    const label = document.getElementById("calm-choice");
    return { checked: box.checked, shown: !label.hidden && label.getBoundingClientRect().height > 0, text: label.textContent };
  });
  check(calm.shown && calm.checked && /Calm mode/.test(calm.text),
        `under reduced motion the calm mode is not chosen on the start screen: ${JSON.stringify(calm)}`);
  await page.click("#start");
  await running(page);
  // Its key, pressed once for the program right after its start, and let go.
  await sleep(500);
  const calmKeys = await page.evaluate((code) => window.programKeys.filter(([, keyCode]) => keyCode === code)
    .map(([type]) => type), KEY_CODES.c);
  check(JSON.stringify(calmKeys) === JSON.stringify(["keydown", "keyup"]),
        `the calm mode chosen, the program got ${JSON.stringify(calmKeys)} of the key c, not one press`);
  await page.close();
  console.log("ok: reduced motion: the warning stands out; Enter, Space and a click on the picture do not start, the start button does; " +
              "the calm mode chosen already, its key pressed once at the start");
}

// Small screens: [name, viewport, reduced motion, the browser's standard
// font size (a viewer's larger text)]. The start screen scrolls where it
// does not fit: from its top the warning's first line shows, the start
// button can be scrolled to, and nothing overlaps the help's bar.
const SMALL_SCREENS = [
  ["568 x 270, reduced motion", { width: 568, height: 270 }, true, 16],
  ["740 x 300, reduced motion", { width: 740, height: 300 }, true, 16],
  ["568 x 270, reduced motion, large text", { width: 568, height: 270 }, true, 24],
  ["320 x 480, large text", { width: 320, height: 480 }, false, 24],
];

async function smallScreens(browser, url) {
  for (const [name, size, reduced, fontSize] of SMALL_SCREENS) {
    const page = await browser.newPage();
    await page.setViewport({ ...size, deviceScaleFactor: 2, isMobile: true, hasTouch: true, isLandscape: size.width > size.height });
    await page.emulateMediaFeatures([{ name: "prefers-reduced-motion", value: reduced ? "reduce" : "no-preference" }]);
    const session = await page.createCDPSession();
    await session.send("Page.enable");
    await session.send("Page.setFontSizes", { fontSizes: { standard: fontSize } });
    await page.goto(url);
    await until("the start screen", 20000, async () => /start/.test(await overlayText(page)) &&
      page.evaluate(() => !document.getElementById("start").hidden));
    const box = (selector) => page.evaluate((selector) => {
      const rect = document.querySelector(selector).getBoundingClientRect();
      return { top: rect.top, bottom: rect.bottom, left: rect.left, right: rect.right };
    }, selector);
    const layout = await page.evaluate(() => {
      const overlay = document.getElementById("overlay");
      overlay.scrollTop = 0;
      return { scrollable: overlay.scrollHeight <= overlay.clientHeight + 1 || getComputedStyle(overlay).overflowY === "auto",
               font: parseFloat(getComputedStyle(document.documentElement).fontSize) };
    });
    // (The page's text is 15 pixels at the browser's usual 16.)
    check(Math.abs(layout.font - 15 * fontSize / 16) < 0.1, `${name}: the page's text is ${layout.font} pixels, not larger with the browser's`);
    const overlay = await box("#overlay");
    const warning = await box("#warning");
    const side = await box("#side");
    const within = (inner, outer) => inner.top >= outer.top - 0.5 && inner.bottom <= outer.bottom + 0.5 &&
                                     inner.left >= outer.left - 0.5 && inner.right <= outer.right + 0.5;
    check(layout.scrollable, `${name}: the start screen cannot scroll`);
    check(warning.top >= overlay.top - 0.5 && warning.top >= 0,
          `${name}: the warning's first line is at ${warning.top}, above the start screen's top (${overlay.top})`);
    check(overlay.bottom <= side.top + 0.5 || overlay.right <= side.left + 0.5,
          `${name}: the start screen (${JSON.stringify(overlay)}) overlaps the help (${JSON.stringify(side)})`);
    // Scrolled to, the calm mode's choice and the start button show whole,
    // clear of the help.
    for (const selector of ["#calm-choice", "#start"]) {
      await page.evaluate((selector) => document.querySelector(selector).scrollIntoView({ block: "nearest" }), selector);
      await sleep(100);
      const control = await box(selector);
      check(within(control, overlay) && within(control, { top: 0, left: 0, bottom: size.height, right: size.width }),
            `${name}: ${selector} at ${JSON.stringify(control)} cannot be seen in the start screen ${JSON.stringify(overlay)}`);
    }
    // The start button works where it is.
    await page.click("#start");
    await running(page);
    await page.close();
  }
  // No pull to refresh, no bounce, while the page is open.
  const page = await browser.newPage();
  await page.goto(url);
  const overscroll = await page.evaluate(() => [document.documentElement, document.body]
    .map((element) => getComputedStyle(element).overscrollBehaviorY));
  check(overscroll.every((value) => value === "none"), `the page's overscroll behaviour is ${overscroll.join(", ")}`);
  await page.close();
  console.log(`ok: small screens: ${SMALL_SCREENS.map(([name]) => name).join("; ")}: the warning from its first line, ` +
              "the start screen scrolls to its start button, nothing overlaps; no overscroll on the page");
}

// Fullscreen's keys: Alt+Enter toggles it, as on the desktop; where the
// browser can lock the keyboard, Escape is locked for the demo while in
// fullscreen; elsewhere the help says that the first Escape leaves it.
async function fullscreenKeys(browser, url) {
  for (const lockable of [true, false]) {
    const page = await browser.newPage();
    await page.evaluateOnNewDocument((lockable) => {
      window.keyboardLocks = [];
      const keyboard = lockable ? {
        lock: (codes) => {
          window.keyboardLocks.push(["lock", ...(codes || [])]);
          return Promise.resolve();
        },
        unlock: () => { window.keyboardLocks.push(["unlock"]); },
      } : undefined;
      Object.defineProperty(navigator, "keyboard", { configurable: true, value: keyboard });
    }, lockable);
    await page.goto(url);
    await until("the start screen", 20000, async () => /start/.test(await overlayText(page)));
    const hint = await page.evaluate(() => document.getElementById("fullscreen-hint").textContent);
    check(/Alt\+Enter/.test(hint) && /first Escape/.test(hint) !== lockable, `${lockable ? "with" : "without"} Keyboard Lock the hint says "${hint}"`);
    await page.click("#start");
    await running(page);
    const altEnter = async () => {
      await page.keyboard.down("Alt");
      await page.keyboard.press("Enter");
      await page.keyboard.up("Alt");
    };
    await altEnter();
    await until("fullscreen after Alt+Enter", 5000, () => page.evaluate(() => !!document.fullscreenElement));
    if (lockable) {
      await until("Escape locked", 2000, () => page.evaluate(() => JSON.stringify(window.keyboardLocks) === '[["lock","Escape"]]'));
    }
    await altEnter();
    await until("the end of fullscreen after Alt+Enter", 5000, () => page.evaluate(() => !document.fullscreenElement));
    if (lockable) {
      await until("Escape let go", 2000, () => page.evaluate(() => JSON.stringify(window.keyboardLocks) === '[["lock","Escape"],["unlock"]]'));
    }
    // A double click on the picture: in and out.
    const [x, y] = await page.evaluate(() => {
      const box = document.getElementById("view").getBoundingClientRect();
      return [box.left + box.width / 2, box.top + box.height / 2];
    });
    await page.mouse.click(x, y, { clickCount: 2 });
    await until("fullscreen after a double click", 5000, () => page.evaluate(() => !!document.fullscreenElement));
    await sleep(300);
    await page.mouse.click(x, y, { clickCount: 2 });
    await until("the end of fullscreen after a double click", 5000, () => page.evaluate(() => !document.fullscreenElement));
    // Fullscreen again: the demo's end leaves it.
    await altEnter();
    await until("fullscreen after Alt+Enter", 5000, () => page.evaluate(() => !!document.fullscreenElement));
    await press(page, "q");
    await until("the page to say that the demo ended", 15000, async () => (await overlayText(page)) === "The demo has ended.");
    await until("the end of fullscreen at the end", 5000, () => page.evaluate(() => !document.fullscreenElement));
    await page.close();
  }
  console.log("ok: fullscreen's keys: Alt+Enter in and out (and a double click), Escape locked for the demo in fullscreen where the browser can, " +
              "the hint saying so where it cannot; the end leaves fullscreen");
}

// Back and Forward after the demo started: the browser keeps the page
// whole (no `unload` listener keeps it out of its cache), and it goes on
// where it was, the picture with its sound.
async function backForward(browser, url) {
  const page = await browser.newPage();
  await page.evaluateOnNewDocument(() => {
    window.shown = [];
    window.addEventListener("pageshow", (event) => window.shown.push(event.persisted));
  });
  await page.goto(url);
  await until("the start screen", 20000, async () => /start/.test(await overlayText(page)));
  await page.click("#start");
  await running(page);
  await page.goto(`${url}icons/qirodemo-32.png`);
  await page.goBack();
  const back = await until("the page back", 10000, () => page.evaluate(() => window.shown.length > 0 && {
    persisted: window.shown[window.shown.length - 1],
    presents: window.qiroFrames.length,
  }));
  check(back.persisted, "the page did not come back from the back/forward cache");
  await until("presents after coming back", 5000, () => page.evaluate((n) => window.qiroFrames.length > n + 30, back.presents));
  await until("the sound running after coming back", 5000, () => page.evaluate(() =>
    window.qiroAudioContexts.length === 1 && window.qiroAudioContexts[0].state === "running"));
  await press(page, "Escape");
  await until("the page to say that the demo ended", 15000, async () => (await overlayText(page)) === "The demo has ended.");
  await page.close();
  console.log("ok: Back and Forward: the page comes back whole from the browser's cache, the picture and its sound go on");
}

// The page made to look hidden and shown again, as a switch of tabs does.
function setHidden(page, hidden) {
  return page.evaluate((hidden) => {
    Object.defineProperty(document, "hidden", { value: hidden, configurable: true });
    Object.defineProperty(document, "visibilityState", { value: hidden ? "hidden" : "visible", configurable: true });
    document.dispatchEvent(new Event("visibilitychange"));
  }, hidden);
}

async function hiddenTab(browser, url) {
  const page = await browser.newPage();
  await page.evaluateOnNewDocument(fakeWakeLock);
  await page.evaluateOnNewDocument(() => {
    window.testContexts = [];
    const Original = window.AudioContext;
    window.AudioContext = class extends Original {
      constructor(...args) {
        super(...args);
        window.testContexts.push(this);
      }
    };
  });
  const states = () => page.evaluate(() => window.testContexts.map((context) => context.state).join(","));
  const screenOn = () => page.evaluate(() => window.screenKeptOn());
  const soundLine = () => page.evaluate(() => {
    const line = document.getElementById("sound-line");
    return line.hidden || !line.getBoundingClientRect().height ? "" : line.textContent;
  });
  await page.goto(url);
  for (const round of ["first", "again"]) {
    await until("the start screen", 20000, async () => /start/.test(await overlayText(page)));
    check(!(await screenOn()), "the screen is kept on before the start");
    await page.click("#overlay");
    await running(page);
    await until("a running sound context", 5000, async () => (await states()) === "running");
    check(await screenOn(), "the screen is not kept on while the demo plays");
    await setHidden(page, true);
    await until("the sound to be suspended while hidden", 5000, async () => (await states()) === "suspended");
    await sleep(500);
    check((await states()) === "suspended", `the sound context is ${await states()} while hidden`);
    check(!(await screenOn()), "the screen is still kept on while the page is hidden");
    check((await soundLine()) === "", "the page's own pause while hidden asks for a tap");
    await setHidden(page, false);
    await until("the sound to run again when shown", 5000, async () => (await states()) === "running");
    await until("the screen kept on again when shown", 3000, screenOn);
    if (round === "first") {
      // The system stops the sound (a call, an alarm): one line asks for a
      // tap, and the next one brings the sound back.
      await page.evaluate(() => window.testContexts[0].suspend());
      const line = await until("a line asking for a tap", 3000, soundLine);
      check(/sound has stopped.*click/.test(line), `the line says "${line}"`);
      await sleep(500);
      check((await states()) === "suspended", `the sound is ${await states()} before the viewer's gesture`);
      const [x, y] = await page.evaluate(() => {
        const box = document.getElementById("view").getBoundingClientRect();
        return [box.left + box.width / 2, box.top + box.height / 2];
      });
      await page.mouse.click(x, y);
      await until("the sound back after a click", 5000, async () => (await states()) === "running");
      await until("the line gone", 2000, async () => (await soundLine()) === "");
    }
    await press(page, "Escape");
    await until("the page to say that the demo ended", 15000, async () => (await overlayText(page)) === "The demo has ended.");
    await until("the sound context to be closed", 5000, async () => (await states()) === "closed");
    check(!(await screenOn()), "the screen is still kept on at the end screen");
    if (round === "first") {
      // Start again: the page comes back to its start screen and plays.
      await Promise.all([page.waitForNavigation(), page.click("#again")]);
    }
  }
  await page.close();
  console.log("ok: the sound is suspended while the page is hidden, runs again when shown, is closed after the end; Start again plays again; " +
              "the screen kept on while playing, let go while hidden and at the end; the sound stopped by the system asks for a tap, which brings it back");
}

runInChromium(site, [
  keys,
  keyPresses,
  reducedMotion,
  smallScreens,
  fullscreenKeys,
  phone,
  withoutFullscreen,
  pictureSizes,
  hiddenTab,
  backForward,
]);
