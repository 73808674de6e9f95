// The web page in each browser engine, on what differs between them (input,
// the sound's start, the canvas, the layout):
//   node engines_test.js ENGINE SITE SHOTCHECK SHOTS
// ENGINE is chromium (Debian's Chromium through puppeteer-core), firefox
// (Debian's Firefox ESR through puppeteer-core over WebDriver BiDi) or webkit
// (Debian's WebKitGTK: WebKitWebDriver and its MiniBrowser over W3C
// WebDriver, on a private Xvfb display). SITE is the built page, SHOTCHECK
// the desktop end-to-end test's checker, SHOTS a folder for its pictures.
// The demo starts from the start button; every part is reached by Space; a
// held Space (with the keyboard's repeats) moves on by exactly one part; the
// sound context runs; Escape leads to the end screen; the picture is a whole
// number of device pixels per demo pixel; no error on the page. And what the
// page does alike in each: the screen kept on while the demo plays and let
// go at the end, keys by their place (another layout's letters, a digit let
// go after Shift), the sound stopped by the system asking for a click that
// brings it back. Prints one "ok:" line and exits 0, or "FAIL: ..." and
// exits 1.
"use strict";
const fs = require("fs");
const os = require("os");
const path = require("path");
const net = require("net");
const { spawn } = require("child_process");
const { serve, launch, sleep, until, Failure, check, accepts, fakeWakeLock, KEY_CODES } = require("./harness.js");

const [engine, site, shotcheck, shots] = process.argv.slice(2);
if (!shots || !["chromium", "firefox", "webkit"].includes(engine)) {
  console.error("usage: node engines_test.js chromium|firefox|webkit SITE SHOTCHECK SHOTS");
  process.exit(64);
}
fs.mkdirSync(shots, { recursive: true });

// Page errors, kept by the page itself from before the start (a WebDriver
// session has no event for them).
function watchErrors() {
  window.testErrors = window.testErrors || [];
  window.addEventListener("error", (event) => { if (!event.target || event.target === window) window.testErrors.push(String(event.message)); });
  window.addEventListener("unhandledrejection", (event) => window.testErrors.push(String(event.reason)));
}

// The canvas as a binary PPM (P6), read in the page.
function readCanvas() {
  const canvas = document.getElementById("screen");
  const rgba = canvas.getContext("2d").getImageData(0, 0, canvas.width, canvas.height).data;
  let text = "";
  for (let i = 0; i < rgba.length; i += 4) text += String.fromCharCode(rgba[i], rgba[i + 1], rgba[i + 2]);
  return `${canvas.width} ${canvas.height} ${btoa(text)}`;
}

// Chromium or Firefox through puppeteer-core: { evaluate, keyDown, keyUp, click, close }.
async function puppeteerDriver(url) {
  let browser;
  if (engine === "chromium") {
    browser = await launch();
  } else {
    const modules = process.env.QIRO_NODE_MODULES;
    browser = await require(path.join(modules, "puppeteer-core")).launch({
      browser: "firefox",
      executablePath: "/usr/bin/firefox-esr",
      headless: true,
      defaultViewport: { width: 1000, height: 560 },
      // Firefox's own stand-in for an audio device (the machine may have
      // none, and the sound context would never run). Its sound needs a
      // gesture, as it has by default.
      extraPrefsFirefox: { "media.cubeb.force_mock_context": true },
    });
  }
  const page = await browser.newPage();
  await page.evaluateOnNewDocument(watchErrors);
  page.on("pageerror", (error) => page.evaluate((text) => window.testErrors.push(text), String(error)).catch(() => {}));
  await page.goto(url);
  return {
    evaluate: (fn, ...args) => page.evaluate(fn, ...args),
    keyDown: (key) => page.keyboard.down(key),
    keyUp: (key) => page.keyboard.up(key),
    // (A second key down of a pressed key is a repeat.)
    keyRepeat: (key) => page.keyboard.down(key),
    click: (selector) => page.click(selector),
    goto: (address) => page.goto(address),
    close: () => browser.close(),
  };
}

// A free port on the loopback address.
function freePort() {
  return new Promise((resolve, reject) => {
    const server = net.createServer();
    server.on("error", reject);
    server.listen(0, "127.0.0.1", () => {
      const { port } = server.address();
      server.close(() => resolve(port));
    });
  });
}

// WebKitGTK's MiniBrowser through WebKitWebDriver, over plain HTTP, on a
// private Xvfb display (the MiniBrowser needs one).
// (Debian's libwebkit2gtk-4.1-0 installs it under the machine's own
// multiarch folder.)
function findMiniBrowser() {
  for (const folder of fs.readdirSync("/usr/lib")) {
    const name = path.join("/usr/lib", folder, "webkit2gtk-4.1/MiniBrowser");
    if (fs.existsSync(name)) return name;
  }
  throw new Error("no MiniBrowser found (tools/install-deps test installs webkit2gtk-driver)");
}
const WEBDRIVER_KEYS = { Escape: "\uE00C", " ": " " };
async function webkitDriver(url) {
  const children = [];
  const work = fs.mkdtempSync(path.join(os.tmpdir(), "qiro-webkit-"));
  const stop = () => {
    for (const child of children.reverse()) child.kill();
    fs.rmSync(work, { recursive: true, force: true });
  };
  try {
    // Xvfb writes its display's number to the descriptor it is given.
    const xvfb = spawn("Xvfb", ["-displayfd", "3", "-screen", "0", "1280x800x24", "-nolisten", "tcp"],
                       { stdio: ["ignore", "ignore", "ignore", "pipe"] });
    children.push(xvfb);
    let display = "";
    xvfb.stdio[3].on("data", (data) => { display += data; });
    await until("Xvfb", 10000, () => /\n/.test(display));
    const port = await freePort();
    const log = fs.openSync(path.join(work, "webdriver.log"), "w");
    const driver = spawn("WebKitWebDriver", [`--port=${port}`], {
      env: { ...process.env, DISPLAY: `:${display.trim()}` },
      stdio: ["ignore", log, log],
    });
    children.push(driver);
    const base = `http://127.0.0.1:${port}`;
    const call = async (method, where, body) => {
      const response = await fetch(`${base}${where}`, {
        method,
        headers: { "Content-Type": "application/json" },
        body: body === undefined ? undefined : JSON.stringify(body),
      });
      const answer = await response.json();
      if (!response.ok) throw new Error(`WebDriver ${method} ${where}: ${JSON.stringify(answer.value)}`);
      return answer.value;
    };
    await until("WebKitWebDriver", 10000, () => call("GET", "/status").then((status) => status.ready, () => false));
    const session = await call("POST", "/session", {
      capabilities: {
        alwaysMatch: {
          browserName: "MiniBrowser",
          "webkitgtk:browserOptions": { binary: findMiniBrowser(), args: ["--automation"] },
        },
      },
    });
    const at = `/session/${session.sessionId}`;
    await call("POST", `${at}/window/rect`, { width: 1000, height: 640 });
    await call("POST", `${at}/url`, { url });
    await call("POST", `${at}/execute/sync`, { script: `(${watchErrors})()`, args: [] });
    const key = (type, value) => call("POST", `${at}/actions`, {
      actions: [{ type: "key", id: "keyboard", actions: [{ type, value: WEBDRIVER_KEYS[value] || value }] }],
    });
    return {
      evaluate: (fn, ...args) => call("POST", `${at}/execute/sync`, {
        script: `return (${fn}).apply(null, arguments)`,
        args,
      }),
      keyDown: (value) => key("keyDown", value),
      keyUp: (value) => key("keyUp", value),
      // WebKitWebDriver sends nothing for a second key down of a pressed key:
      // the repeat is made in the page, as the browser would make it.
      keyRepeat: (value) => call("POST", `${at}/execute/sync`, {
        script: `document.activeElement.dispatchEvent(new KeyboardEvent("keydown",
                   { key: arguments[0], repeat: true, bubbles: true, cancelable: true }))`,
        args: [value],
      }),
      click: async (selector) => {
        const element = await call("POST", `${at}/element`, { using: "css selector", value: selector });
        await call("POST", `${at}/element/${Object.values(element)[0]}/click`, {});
      },
      goto: (address) => call("POST", `${at}/url`, { url: address }),
      close: async () => {
        await call("DELETE", at).catch(() => {});
        stop();
      },
    };
  } catch (error) {
    stop();
    throw error;
  }
}

// Run in the page before the start: logs the key events the page hands the
// program (window.programKeys: [type, keyCode]) at the listeners SDL's layer
// registers when the program starts.
function watchProgramKeysNow() {
  window.programKeys = [];
  const target = Module.keyboardListeningElement;
  const add = target.addEventListener;
  target.addEventListener = (type, listener) => add(type, (event) => {
    window.programKeys.push([type, event.keyCode]);
    listener(event);
  });
}

// Key events as another layout's keyboard sends them, dispatched in the page
// (the drivers cannot choose a key's place apart from its character):
// [name, [type, key, code, shift] in turn, the key codes the program gets
// pressed].
const LAYOUT_KEYS = [
  ["Cyrillic щ (the o key)", [["keydown", "щ", "KeyO"], ["keyup", "щ", "KeyO"]], [KEY_CODES.o]],
  ["French Shift+3, Shift let go first, then 3", [
    ["keydown", "Shift", "ShiftLeft", true], ["keydown", "3", "Digit3", true], ["keyup", "Shift", "ShiftLeft"],
    ["keyup", '"', "Digit3"], ["keydown", "3", "Digit3", true], ["keyup", "3", "Digit3", true],
  ], [KEY_CODES["3"], KEY_CODES["3"]]],
  ["French a (on the q key)", [["keydown", "a", "KeyQ"], ["keyup", "a", "KeyQ"]], []],
];
function sendKeys(events) {
  for (const [type, key, code, shiftKey] of events) {
    (document.activeElement || document.body).dispatchEvent(
      new KeyboardEvent(type, { key, code, shiftKey: !!shiftKey, bubbles: true, cancelable: true }));
  }
}

// True when the desktop checker accepts the canvas as the part KIND.
async function showing(driver, kind) {
  const [width, height, data] = (await driver.evaluate(readCanvas)).split(" ");
  const file = path.join(shots, `${engine}-${kind}.ppm`);
  fs.writeFileSync(file, Buffer.concat([Buffer.from(`P6\n${width} ${height}\n255\n`), Buffer.from(data, "base64")]));
  return accepts(shotcheck, kind, file);
}

// showing, tried on up to four pictures a quarter of a second apart: the
// logo's trace of the sound leaves the frame while the loop is loud, so one
// picture may hold too little of it.
async function showingSoon(driver, kind) {
  for (let i = 0; i < 4; i++) {
    if (i > 0) await sleep(250);
    if (await showing(driver, kind)) return true;
  }
  return false;
}

const overlayText = (driver) => driver.evaluate(() =>
  document.getElementById("overlay").hidden ? "" : document.getElementById("message").textContent);

async function press(driver, key) {
  await driver.keyDown(key);
  await sleep(150);
  await driver.keyUp(key);
}

// The page under a policy without 'wasm-unsafe-eval', as a browser from
// before it reads the page's: a folder with the page's own files, the
// policy changed, and none of the program's, served on its own. Gives the
// folder.
function siteWithoutWasmPolicy() {
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), "qiro-policy-"));
  const page = fs.readFileSync(path.join(site, "index.html"), "utf8");
  const changed = page.replace(" 'wasm-unsafe-eval'", "");
  if (changed === page) throw new Error("index.html names no 'wasm-unsafe-eval'");
  fs.writeFileSync(path.join(folder, "index.html"), changed);
  for (const file of ["style.css", "support.js", "page.js"]) fs.copyFileSync(path.join(site, file), path.join(folder, file));
  return folder;
}

(async () => {
  const server = await serve(site, 0);
  const url = `http://127.0.0.1:${server.address().port}/`;
  let driver = null;
  let status = 0;
  try {
    driver = engine === "webkit" ? await webkitDriver(url) : await puppeteerDriver(url);
    await until("the start screen", 30000, async () => /start/.test(await overlayText(driver)) &&
      driver.evaluate(() => !document.getElementById("start").hidden));

    // Whole device pixels per demo pixel, the same both ways, the corner on
    // a device pixel.
    const picture = await driver.evaluate(() => {
      const box = document.getElementById("screen").getBoundingClientRect();
      const ratio = window.devicePixelRatio;
      return [box.width * ratio / 320, box.height * ratio / 240, box.left * ratio, box.top * ratio];
    });
    const whole = (value) => Math.abs(value - Math.round(value)) < 0.02;
    check(picture.every(whole) && picture[0] >= 1 && Math.abs(picture[0] - picture[1]) < 0.02,
          `the picture is ${picture[0]} x ${picture[1]} device pixels per demo pixel at (${picture[2]}, ${picture[3]})`);

    await driver.evaluate(fakeWakeLock);
    await driver.evaluate(watchProgramKeysNow);
    await driver.click("#start");
    await until("presents", 20000, () => driver.evaluate(() => window.qiroFrames.length > 30));
    check(await driver.evaluate(() => window.screenKeptOn()), "the screen is not kept on while the demo plays");
    await until("a running sound context", 5000, () => driver.evaluate(() =>
      window.qiroAudioContexts.length > 0 && window.qiroAudioContexts.every((context) => context.state === "running")))
      .catch(async () => {
        throw new Failure(`the sound contexts are ${JSON.stringify(await driver.evaluate(() =>
          window.qiroAudioContexts.map((context) => context.state)))}`);
      });
    await sleep(3000);
    check(await showing(driver, "balls"), "the balls part is not showing");

    // Every part by Space.
    for (const [kind, wait] of [["scroller", 4000], ["logo", 1000], ["balls", 3000]]) {
      await press(driver, " ");
      await sleep(wait);
      check(await showingSoon(driver, kind), `Space did not move on to the ${kind} part`);
    }
    // A held Space, with the keyboard's repeats as a keyboard sends them,
    // after half a second, 30 a second: exactly one part on.
    await driver.keyDown(" ");
    await sleep(500);
    for (let i = 0; i < 10; i++) {
      await driver.keyRepeat(" ");
      await sleep(33);
    }
    await driver.keyUp(" ");
    await sleep(4000);
    check(await showing(driver, "scroller"), "a held Space did not move on by exactly one part, to the ball scroller");

    // Keys by their place: each row's keys, then 6 twice (the balls back as
    // they were), which must reach the program too.
    for (const [name, events, codes] of LAYOUT_KEYS) {
      const from = await driver.evaluate(() => window.programKeys.length);
      await driver.evaluate(sendKeys, events);
      await sleep(100);
      for (let i = 0; i < 2; i++) await driver.evaluate(sendKeys, [["keydown", "6", "Digit6"], ["keyup", "6", "Digit6"]]);
      const downs = await driver.evaluate((from) => window.programKeys.slice(from)
        .filter(([type]) => type === "keydown").map(([, keyCode]) => keyCode), from);
      const want = [...codes, KEY_CODES["6"], KEY_CODES["6"]];
      check(JSON.stringify(downs) === JSON.stringify(want), `${name}: the program got key presses ${JSON.stringify(downs)}, not ${JSON.stringify(want)}`);
    }

    // The system stops the sound: one line asks for a click, which brings
    // it back.
    await driver.evaluate(() => window.qiroAudioContexts[0].suspend());
    const soundLine = () => driver.evaluate(() => {
      const line = document.getElementById("sound-line");
      return line.hidden ? "" : line.textContent;
    });
    await until("a line asking for a click", 3000, soundLine);
    await driver.click("#view");
    await until("the sound back after a click", 5000, () => driver.evaluate(() =>
      window.qiroAudioContexts.every((context) => context.state === "running")));
    await until("the line gone", 2000, async () => (await soundLine()) === "");

    await press(driver, "Escape");
    await until("the page to say that the demo ended", 15000, async () => (await overlayText(driver)) === "The demo has ended.");
    check(!(await driver.evaluate(() => window.screenKeptOn())), "the screen is still kept on at the end screen");
    const errors = await driver.evaluate(() => window.testErrors);
    check(errors.length === 0, `errors on the page: ${errors.join("; ")}`);

    // Under a policy that cannot compile WebAssembly: the "too old" line,
    // and nothing of the program asked for.
    const folder = siteWithoutWasmPolicy();
    const policyServer = await serve(folder, 0);
    const requested = [];
    policyServer.on("request", (request) => requested.push(request.url));
    try {
      await driver.goto(`http://127.0.0.1:${policyServer.address().port}/`);
      await sleep(1500);
      const line = await overlayText(driver);
      check(/^This browser is too old for the demo: it needs Chrome or Edge 97, Firefox 102 or Safari 16\.4/.test(line),
            `under a policy without 'wasm-unsafe-eval' the page says "${line}"`);
      const program = requested.filter((address) => /qirodemo\./.test(address));
      check(program.length === 0, `under a policy without 'wasm-unsafe-eval' the page asked for ${program.join(", ")}`);
    } finally {
      policyServer.close();
      fs.rmSync(folder, { recursive: true, force: true });
    }
    console.log(`ok: ${engine}: the start button, every part by Space, a held Space one part on, a running sound context, ` +
                `the screen kept on while playing and let go at the end, ${LAYOUT_KEYS.map(([name]) => name).join(", ")}, ` +
                `the sound stopped by the system brought back by a click, the "too old" line under a policy without 'wasm-unsafe-eval', ` +
                `Escape to the end screen, ${Math.round(picture[0])} device pixels per demo pixel, no page error`);
  } catch (error) {
    console.log(`FAIL: ${engine}: ${error instanceof Failure ? error.message : error.stack}`);
    status = 1;
  } finally {
    if (driver) await driver.close();
    server.close();
  }
  process.exit(status);
})();
