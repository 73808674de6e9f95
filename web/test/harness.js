// Shared by the browser tests and the measuring scripts: serves the built
// page on the loopback address, starts the system's Chromium headless through
// puppeteer-core, reads the demo's canvas, and the tests' own helpers.
"use strict";
const fs = require("fs");
const path = require("path");
const { execFileSync } = require("child_process");
const { serve } = require("../serve.js");

// puppeteer-core is installed by browser-test (npm ci) into the folder that
// QIRO_NODE_MODULES names.
function puppeteer() {
  const modules = process.env.QIRO_NODE_MODULES;
  if (!modules) throw new Error("QIRO_NODE_MODULES is not set (run through browser-test)");
  return require(path.join(modules, "puppeteer-core"));
}

function findChromium() {
  for (const name of ["/usr/bin/chromium", "/usr/bin/chromium-browser"]) {
    if (fs.existsSync(name)) return name;
  }
  throw new Error("no chromium found (tools/install-deps web installs it)");
}

// extraArgs: further Chromium switches (the pace test's frame rate ones).
async function launch(extraArgs = []) {
  return puppeteer().launch({
    executablePath: findChromium(),
    headless: true,
    // As root there is no sandbox; no GPU on these machines; containers
    // often have a small /dev/shm.
    args: ["--no-sandbox", "--disable-gpu", "--disable-dev-shm-usage", "--window-size=1000,560",
           ...extraArgs],
    defaultViewport: { width: 1000, height: 560 },
  });
}

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// Polls fn until it returns a true value; fails after ms.
async function until(what, ms, fn) {
  const end = Date.now() + ms;
  for (;;) {
    const value = await fn();
    if (value) return value;
    if (Date.now() > end) throw new Error(`timed out waiting for ${what}`);
    await sleep(50);
  }
}

// The canvas as a binary PPM (P6), the form the desktop test's checker reads.
async function canvasPpm(page) {
  const base64 = await page.evaluate(() => {
    const canvas = document.getElementById("screen");
    const rgba = canvas.getContext("2d").getImageData(0, 0, canvas.width, canvas.height).data;
    let text = "";
    for (let i = 0; i < rgba.length; i += 4) {
      text += String.fromCharCode(rgba[i], rgba[i + 1], rgba[i + 2]);
    }
    return `${canvas.width} ${canvas.height} ${btoa(text)}`;
  });
  const [width, height, data] = base64.split(" ");
  return Buffer.concat([Buffer.from(`P6\n${width} ${height}\n255\n`), Buffer.from(data, "base64")]);
}

// Holds a key over a few frames: the demo polls once a frame.
async function press(page, key) {
  await page.keyboard.down(key);
  await sleep(150);
  await page.keyboard.up(key);
}

// A test's own failure: printed as its message alone, without a stack.
class Failure extends Error {}
function check(condition, why) {
  if (!condition) throw new Failure(why);
}

// The text the page's overlay shows, "" while it is hidden.
const overlayText = (page) =>
  page.evaluate(() => (document.getElementById("overlay").hidden ? "" : document.getElementById("message").textContent));

// Runs the desktop end-to-end tests' picture checker on a screenshot; true
// when it accepts the picture as the part KIND (its reason goes to stderr).
function accepts(shotcheck, kind, file) {
  try {
    execFileSync(shotcheck, [kind, file], { stdio: ["ignore", "pipe", "pipe"] });
    return true;
  } catch (error) {
    console.error(String(error.stderr || error.message).trim());
    return false;
  }
}

// For page.evaluateOnNewDocument: logs every key event the page hands the
// program (window.programKeys: [type, keyCode, performance.now()]), at the
// listeners SDL's layer registers on the page's Module.
function watchProgramKeys() {
  window.programKeys = [];
  let module;
  Object.defineProperty(window, "Module", {
    configurable: true,
    get: () => module,
    set: (value) => {
      // (The glue sets it again to itself.)
      if (value === module) return;
      const target = value.keyboardListeningElement;
      const add = target.addEventListener;
      target.addEventListener = (type, listener) => add(type, (event) => {
        window.programKeys.push([type, event.keyCode, performance.now()]);
        listener(event);
      });
      module = value;
    },
  });
}

// For page.evaluateOnNewDocument (or a page's own script before its start):
// a stand-in for the screen wake lock that the test can see.
// window.screenKeptOn() tells whether the page holds a lock now,
// window.wakeLocks counts the locks it has asked for.
function fakeWakeLock() {
  const held = new Set();
  window.wakeLocks = 0;
  window.screenKeptOn = () => held.size > 0;
  Object.defineProperty(navigator, "wakeLock", {
    configurable: true,
    value: {
      request(type) {
        if (type !== "screen") return Promise.reject(new TypeError(`no ${type} wake lock`));
        window.wakeLocks++;
        const sentinel = new EventTarget();
        sentinel.type = type;
        sentinel.released = false;
        sentinel.release = () => {
          if (!sentinel.released) {
            sentinel.released = true;
            held.delete(sentinel);
            sentinel.dispatchEvent(new Event("release"));
          }
          return Promise.resolve();
        };
        held.add(sentinel);
        return Promise.resolve(sentinel);
      },
    },
  });
}

// Serves site on the loopback address, starts Chromium and runs each test
// (async (browser, url)) in turn; the first failure is printed as one FAIL
// line and ends the process with status 1, as a clean run ends with 0.
async function runInChromium(site, tests) {
  const server = await serve(site, 0);
  const url = `http://127.0.0.1:${server.address().port}/`;
  const browser = await launch();
  let status = 0;
  try {
    for (const test of tests) await test(browser, url);
  } catch (error) {
    console.log(`FAIL: ${error instanceof Failure ? error.message : error.stack}`);
    status = 1;
  } finally {
    await browser.close();
    server.close();
  }
  process.exit(status);
}

// Each key's own key code, as browsers report it for the key (the demo's
// keys on a US layout).
const KEY_CODES = { " ": 32, Escape: 27, q: 81, "3": 51, "6": 54, "7": 55, u: 85, i: 73, o: 79, p: 80, c: 67 };

module.exports = { serve, launch, sleep, until, canvasPpm, press, Failure, check, overlayText, accepts,
                   watchProgramKeys, fakeWakeLock, runInChromium, KEY_CODES };
