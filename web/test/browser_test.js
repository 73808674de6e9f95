// The web version in a real headless Chromium, as a viewer uses it:
//   node browser_test.js SITE SHOTCHECK GFX SHOTS
// SITE is the built page, SHOTCHECK the desktop end-to-end test's checker,
// GFX the generated pictures (for the colour check), SHOTS a folder for the
// screenshots. Prints one "ok:" line per case and exits 0, or "FAIL: ..."
// and exits 1.
"use strict";
const fs = require("fs");
const path = require("path");
const { execFileSync } = require("child_process");
const { sleep, until, canvasPpm, press, check, overlayText, accepts, runInChromium } = require("./harness.js");

const [site, shotcheck, gfx, shots] = process.argv.slice(2);
if (!shots) {
  console.error("usage: node browser_test.js SITE SHOTCHECK GFX SHOTS");
  process.exit(64);
}
fs.mkdirSync(shots, { recursive: true });

// Saves the canvas as SHOTS/NAME.ppm and returns its path and bytes.
async function shot(page, name) {
  const ppm = await canvasPpm(page);
  const file = path.join(shots, `${name}.ppm`);
  fs.writeFileSync(file, ppm);
  return { file, ppm };
}

// Runs the desktop checker; true when it accepts the picture.
const accepted = (kind, file) => accepts(shotcheck, kind, file);

function brightness(file) {
  return Number(execFileSync(shotcheck, ["brightness", file]).toString().trim());
}

// Pixels of a binary PPM as 0xRRGGBB numbers.
function ppmPixels(bytes) {
  let at = 0;
  const fields = [];
  while (fields.length < 4) {
    while (/\s/.test(String.fromCharCode(bytes[at]))) at++;
    if (bytes[at] === 0x23) {
      while (bytes[at] !== 0x0a) at++;
      continue;
    }
    let token = "";
    while (!/\s/.test(String.fromCharCode(bytes[at]))) token += String.fromCharCode(bytes[at++]);
    fields.push(token);
  }
  at++;
  const [magic, width, height] = [fields[0], Number(fields[1]), Number(fields[2])];
  if (magic !== "P6") throw new Error(`not a binary PPM: ${magic}`);
  const pixels = [];
  for (let i = 0; i < width * height; i++) {
    const p = at + 3 * i;
    pixels.push((bytes[p] << 16) | (bytes[p + 1] << 8) | bytes[p + 2]);
  }
  return pixels;
}

// The balls are drawn with the ball pictures' own colours. Counts the canvas
// pixels that are a ball colour as it is, and those that are a ball colour
// with red and blue exchanged (what a present in the wrong byte order shows).
function ballColourCounts(shotBytes) {
  const right = new Set();
  const swapped = new Set();
  for (const name of fs.readdirSync(gfx).filter((n) => /^3Dball-.\.ppm$/.test(n))) {
    for (const p of ppmPixels(fs.readFileSync(path.join(gfx, name)))) {
      const r = p >> 16, b = p & 0xff;
      if (Math.abs(r - b) > 16) {
        right.add(p);
        swapped.add((b << 16) | (p & 0xff00) | r);
      }
    }
  }
  for (const p of right) swapped.delete(p);
  let rightCount = 0, swappedCount = 0;
  for (const p of ppmPixels(shotBytes)) {
    if (right.has(p)) rightCount++;
    else if (swapped.has(p)) swappedCount++;
  }
  return { rightCount, swappedCount };
}

// Taps every audio graph of the page: whatever is connected to a context's
// output is also fed to an analyser, whose peak level is logged every 20 ms
// (window.audioLog: [time, peak]).
function tapAudio() {
  const log = [];
  window.audioLog = log;
  const taps = new Map();
  const connect = AudioNode.prototype.connect;
  AudioNode.prototype.connect = function (destination, ...rest) {
    const result = connect.call(this, destination, ...rest);
    if (destination instanceof AudioDestinationNode) {
      const context = destination.context;
      let tap = taps.get(context);
      if (!tap) {
        tap = context.createAnalyser();
        tap.fftSize = 2048;
        taps.set(context, tap);
        const values = new Float32Array(tap.fftSize);
        setInterval(() => {
          tap.getFloatTimeDomainData(values);
          let peak = 0;
          for (const v of values) peak = Math.max(peak, Math.abs(v));
          log.push([performance.now(), peak]);
        }, 20);
      }
      connect.call(this, tap);
    }
    return result;
  };
}

// Records, at the window, whether each key press of the demo's keys had its
// default action (scrolling, pressing a button) prevented.
function watchKeys() {
  window.keyLog = [];
  window.addEventListener("keydown", (event) => {
    window.keyLog.push([event.key, event.defaultPrevented]);
  });
}

async function partsAndSound(browser, url) {
  const page = await browser.newPage();
  await page.evaluateOnNewDocument(tapAudio);
  await page.evaluateOnNewDocument(watchKeys);
  const errors = [];
  page.on("pageerror", (error) => errors.push(String(error)));
  await page.goto(url);
  await until("the start screen", 20000, async () => (await overlayText(page)) === "click or press Enter to start");
  await page.screenshot({ path: path.join(shots, "page-start.png") });
  // The picture is the largest whole multiple of 320 x 240 that fits.
  const fit = await page.evaluate(() => {
    const canvas = document.getElementById("screen").getBoundingClientRect();
    const stage = document.getElementById("view").getBoundingClientRect();
    return { width: canvas.width, height: canvas.height, room: [stage.width, stage.height] };
  });
  const scale = fit.width / 320;
  check(Number.isInteger(scale) && scale >= 1 && fit.height === 240 * scale &&
        fit.width <= fit.room[0] && fit.height <= fit.room[1] &&
        (320 * (scale + 1) > fit.room[0] || 240 * (scale + 1) > fit.room[1]),
        `the picture is ${fit.width} x ${fit.height} in ${fit.room.join(" x ")}`);

  // A key starts the demo (no click first: the page has the keys).
  await page.keyboard.press("Enter");
  await until("the first present", 10000, () => page.evaluate(() => window.qiroFrames.length > 0));
  const started = await page.evaluate(() => window.qiroFrames[0][0]);
  check((await overlayText(page)) === "", "the start screen is still shown after the key");

  await sleep(4000);
  const balls = await shot(page, "balls");
  check(accepted("balls", balls.file), "the balls part is not showing");
  const colours = ballColourCounts(balls.ppm);
  check(colours.rightCount >= 200 && colours.rightCount > 4 * colours.swappedCount,
        `the balls' colours are wrong: ${colours.rightCount} right, ${colours.swappedCount} with red and blue exchanged`);
  await page.screenshot({ path: path.join(shots, "page-balls.png") });

  await press(page, "p");
  await sleep(200);
  await press(page, " ");
  await sleep(4000);
  check(accepted("scroller", (await shot(page, "scroller")).file), "Space did not move on to the ball scroller");
  await page.screenshot({ path: path.join(shots, "page-scroller.png") });
  await press(page, " ");
  await sleep(1000);
  check(accepted("logo", (await shot(page, "logo")).file), "Space did not move on to the logo part");
  await press(page, " ");
  await sleep(3000);
  const again = await shot(page, "balls-again");
  check(accepted("balls", again.file), "Space did not start the balls part again");

  // Sound: silent at first, then the callback's values reach the output.
  await until("sound at the page's audio output", 60000, () =>
    page.evaluate(() => window.audioLog.some(([, peak]) => peak > 0.01)));
  const audio = await page.evaluate((from) => {
    const log = window.audioLog;
    const firstSound = log.find(([, peak]) => peak > 0)[0];
    const early = log.filter(([time]) => time >= from && time < from + 1000);
    return {
      early: early.length,
      earlyPeak: Math.max(0, ...early.map(([, peak]) => peak)),
      firstSound: firstSound - from,
      peak: Math.max(...log.map(([, peak]) => peak)),
    };
  }, started);
  check(audio.early >= 20, `the audio output was not watched in the first second (${audio.early} readings)`);
  check(audio.earlyPeak === 0, `sound in the first second, before any sample event (peak ${audio.earlyPeak})`);
  check(audio.peak <= 1, `the sound clips (peak ${audio.peak})`);

  // Escape: the picture only ever gets darker, down to black, and the page
  // says that the demo has ended.
  const before = brightness((await shot(page, "before-fade")).file);
  await press(page, "Escape");
  let last = before;
  let n = 0;
  while ((await overlayText(page)) === "" && n < 200) {
    const level = brightness((await shot(page, `fade-${n}`)).file);
    check(level <= last, `the fade got brighter: ${last} then ${level}`);
    last = level;
    n++;
  }
  await until("the page to say that the demo ended", 10000, async () => (await overlayText(page)) === "The demo has ended.");
  const final = brightness((await shot(page, "ended")).file);
  check(n >= 2, `the fade was not seen (${n} screenshots)`);
  check(final <= last && final < before / 2 + 1, `the fade did not darken the picture: ${before} to ${final}`);
  check(await page.evaluate(() => !document.getElementById("again").hidden), "no way to start again");
  await page.screenshot({ path: path.join(shots, "page-ended.png") });

  const keys = await page.evaluate(() => window.keyLog);
  const demoKeys = keys.filter(([key]) => [" ", "p", "Escape"].includes(key));
  check(demoKeys.length >= 5 && demoKeys.every(([, prevented]) => prevented),
        `the browser could act on the demo's keys: ${JSON.stringify(demoKeys)}`);
  check(errors.length === 0, `errors on the page: ${errors.join("; ")}`);
  await page.close();
  console.log(`ok: start screen, picture ${scale} times as large, parts in order, ball colours (${colours.rightCount} right, ${colours.swappedCount} exchanged), ` +
              `fade from ${before} to ${final} in ${n} shots, the page says the demo ended`);
  console.log(`ok: silent for ${Math.round(audio.firstSound)} ms after the start, then sound at the output (peak ${audio.peak.toFixed(3)})`);
}

// Without Web Audio the demo runs silently and the page says so.
async function withoutAudio(browser, url) {
  const page = await browser.newPage();
  await page.evaluateOnNewDocument(() => {
    delete window.AudioContext;
    delete window.webkitAudioContext;
  });
  await page.goto(url);
  await until("the start screen", 20000, async () => (await overlayText(page)) === "click or press Enter to start");
  await page.click("#overlay");
  await until("presents", 10000, () => page.evaluate(() => window.qiroFrames.length > 30));
  const notice = await page.evaluate(() => {
    const element = document.getElementById("notice");
    return element.hidden ? "" : element.textContent;
  });
  check(/runs silently/.test(notice), `the page does not say that the demo runs silently: "${notice}"`);

  // The fullscreen button shows the picture alone, scaled to the screen; a
  // double click on it goes back; the keys stay with the demo.
  await page.click("#fullscreen");
  // (The picture is sized once the page has laid itself out anew.)
  const fullFits = (full) => {
    const scale = full.width / 320;
    return full.id === "stage" && Number.isInteger(scale) && scale > 1 &&
           (320 * (scale + 1) > full.room[0] || 240 * (scale + 1) > full.room[1]);
  };
  let full = {};
  await until("fullscreen", 5000, async () => {
    full = await page.evaluate(() => {
      const element = document.fullscreenElement;
      const canvas = document.getElementById("screen").getBoundingClientRect();
      return { id: element && element.id, width: canvas.width, room: [innerWidth, innerHeight] };
    });
    return fullFits(full);
  }).catch(() => {});
  const fullScale = full.width / 320;
  check(fullFits(full), `fullscreen shows ${full.id}, the picture ${full.width} wide in ${full.room.join(" x ")}`);
  await page.click("#screen", { count: 2 });
  await until("the end of fullscreen", 5000, () => page.evaluate(() => !document.fullscreenElement));
  await press(page, "q");
  await until("the page to say that the demo ended", 10000, async () => (await overlayText(page)) === "The demo has ended.");
  await page.close();
  console.log(`ok: without Web Audio the demo runs and the page says: ${notice}`);
  console.log(`ok: fullscreen (picture ${fullScale} times as large), keys still reach the demo afterwards`);
}

// A sound context that the browser keeps suspended (as Safari does with one
// started outside a gesture): the demo plays, and the page says, in one
// line, that there is no sound.
async function soundRefused(browser, url) {
  const page = await browser.newPage();
  await page.evaluateOnNewDocument(() => {
    const Original = window.AudioContext;
    window.AudioContext = class extends Original {
      constructor(...args) {
        super(...args);
        super.suspend();
      }
      resume() {
        return Promise.reject(new DOMException("The browser refused", "NotAllowedError"));
      }
    };
  });
  await page.goto(url);
  await until("the start screen", 20000, async () => (await overlayText(page)) === "click or press Enter to start");
  await page.click("#start");
  await until("presents", 10000, () => page.evaluate(() => window.qiroFrames.length > 30));
  const notice = await until("the page to say that there is no sound", 10000, () => page.evaluate(() => {
    const element = document.getElementById("notice");
    return !element.hidden && element.textContent;
  })).catch(() => "");
  check(/^No sound: [^\n]*\.$/.test(notice) && notice.length < 160, `the page does not say in one line that there is no sound: "${notice}"`);
  await press(page, "q");
  await until("the page to say that the demo ended", 10000, async () => (await overlayText(page)) === "The demo has ended.");
  await page.close();
  console.log(`ok: with the sound context kept suspended the demo runs and the page says: ${notice}`);
}

runInChromium(site, [
  partsAndSound,
  withoutAudio,
  soundRefused,
]);
