// The web version keeps to 60 frames a second whatever the page's animation
// frames do: the balls part (1500 frames) lasts 25 s within 2 % when
// Chromium's frame limit is off, when animation frames come at 144 Hz, and at
// the normal rate, and within 3 % when they come at only 30 or 50 Hz (a
// battery saver, a 50 Hz screen), where the frames late for them are drawn
// but not shown. The part's start and end are read from the canvas.
//   node pace_test.js SITE     (run through browser-test --pace)
// Prints one "ok:" line per condition and exits 0, or "FAIL: ..." and 1.
"use strict";
const { serve, launch, until } = require("./harness.js");

const BALLS_SECONDS = 25;

// Replaces the page's animation frames with a clock at hz: callbacks run on
// the next tick of 1000/hz ms and get that tick's time.
function animationFramesAt(hz) {
  const period = 1000 / hz;
  let waiting = [];
  let timer = null;
  const tick = () => {
    timer = null;
    const time = Math.floor(performance.now() / period) * period;
    const callbacks = waiting;
    waiting = [];
    for (const callback of callbacks) callback(time);
  };
  window.requestAnimationFrame = (callback) => {
    waiting.push(callback);
    if (timer === null) {
      const now = performance.now();
      timer = setTimeout(tick, Math.ceil(now / period) * period - now);
    }
    return waiting.length;
  };
}

// Samples the canvas every 20 ms and logs each change of what it shows
// (window.partLog: [time, kind]): "balls" for vertical bars (the balls
// part), "scroller" for horizontal ones (the ball scroller), else "other".
// A few pairs of rows are enough and cost the demo next to nothing.
function watchParts() {
  window.partLog = [];
  let last = null;
  setInterval(() => {
    const canvas = document.getElementById("screen");
    if (!canvas || !canvas.width) return;
    const context = canvas.getContext("2d");
    let vertical = 0;
    let horizontal = 0;
    for (const y of [30, 90, 150, 210]) {
      const rows = context.getImageData(0, y, canvas.width, 2).data;
      const at = (x, dy) => {
        const i = 4 * (dy * canvas.width + x);
        return (rows[i] << 16) | (rows[i + 1] << 8) | rows[i + 2];
      };
      for (let x = 0; x + 1 < canvas.width; x++) {
        const sameBelow = at(x, 0) === at(x, 1);
        const sameBeside = at(x, 0) === at(x + 1, 0);
        if (sameBelow && !sameBeside) vertical++;
        if (sameBeside && !sameBelow) horizontal++;
      }
    }
    const kind = vertical > 300 && vertical > 4 * horizontal ? "balls"
      : horizontal > 300 && horizontal > 4 * vertical ? "scroller" : "other";
    if (kind !== last) window.partLog.push([performance.now(), kind]);
    last = kind;
  }, 20);
}

// Starts the demo in a new page of the browser and gives the balls part's
// length in seconds, from its first picture to the ball scroller's first.
async function ballsPartSeconds(browser, url, hz) {
  const page = await browser.newPage();
  if (hz) await page.evaluateOnNewDocument(animationFramesAt, hz);
  await page.evaluateOnNewDocument(watchParts);
  await page.goto(url);
  await until("the start screen", 30000, () =>
    page.evaluate(() => !document.getElementById("overlay").hidden &&
      /start/.test(document.getElementById("message").textContent)));
  await page.keyboard.press("Enter");
  const log = await until("the ball scroller", (BALLS_SECONDS + 20) * 1000, async () => {
    const entries = await page.evaluate(() => window.partLog);
    const first = entries.findIndex(([, kind]) => kind === "balls");
    return first >= 0 && entries.slice(first).some(([, kind]) => kind === "scroller") && entries;
  });
  await page.close();
  const start = log.find(([, kind]) => kind === "balls")[0];
  const end = log.find(([time, kind]) => kind === "scroller" && time > start)[0];
  return (end - start) / 1000;
}

(async () => {
  const site = process.argv[2];
  const server = await serve(site, 0);
  const url = `http://127.0.0.1:${server.address().port}/`;
  // [name, Chromium's arguments, animation frames a second (0: Chromium's
  // own), the tolerance]
  const conditions = [
    ["frame limit off", ["--disable-frame-rate-limit", "--disable-gpu-vsync"], 0, 0.02],
    ["animation frames at 144 Hz", [], 144, 0.02],
    ["normal rate", [], 0, 0.02],
    ["animation frames at 50 Hz", [], 50, 0.03],
    ["animation frames at 30 Hz", [], 30, 0.03],
  ];
  let failed = false;
  try {
    for (const [name, args, hz, tolerance] of conditions) {
      const browser = await launch(args);
      try {
        const seconds = await ballsPartSeconds(browser, url, hz);
        const line = `${name}: the balls part lasted ${seconds.toFixed(2)} s`;
        if (Math.abs(seconds - BALLS_SECONDS) > BALLS_SECONDS * tolerance) {
          console.log(`FAIL: ${line}, not ${BALLS_SECONDS} s within ${tolerance * 100} %`);
          failed = true;
        } else {
          console.log(`ok: ${line}`);
        }
      } finally {
        await browser.close();
      }
    }
  } catch (error) {
    console.log(`FAIL: ${error.message}`);
    failed = true;
  } finally {
    server.close();
  }
  process.exit(failed ? 1 : 0);
})();
