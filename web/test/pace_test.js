// The web version keeps to 60 frames a second whatever the page's animation
// frames do: the balls part (1500 frames) lasts 25 s within 2 % when
// Chromium's frame limit is off, when animation frames come at 144 Hz, and at
// the normal rate, and within 3 % when they come at only 30 or 50 Hz (a
// battery saver, a 50 Hz screen), where the frames late for them are drawn
// but not shown. The part's start and end are read from the canvas, each
// between two looks at it: the part's length must be able to be 25 s within
// the tolerance. A page kept from the processor on a busy machine shows its
// frames late (the demo does not race to catch up): the part may be longer by
// as long as the page's timers were held up meanwhile (next to nothing on an
// idle machine). Where the user may (root, as in CI), the browser runs above
// other work.
//   node pace_test.js SITE     (run through browser-test --pace)
// Prints one "ok:" line per condition and exits 0, or "FAIL: ..." and 1.
"use strict";
const fs = require("fs");
const os = require("os");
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
// (window.partLog: [time, kind, the time of the sample before]): "balls"
// for vertical bars (the balls part), "scroller" for horizontal ones (the
// ball scroller), else "other". A few pairs of rows are enough and cost the
// demo next to nothing. window.heldUp adds up how much later than 40 ms
// after the one before each sample came: the time the page could not run.
function watchParts() {
  window.partLog = [];
  window.heldUp = 0;
  let last = null;
  let before = performance.now();
  setInterval(() => {
    const now = performance.now();
    window.heldUp += Math.max(0, now - before - 40);
    const previous = before;
    before = now;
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
    if (kind !== last) window.partLog.push([now, kind, previous]);
    last = kind;
  }, 20);
}

// Raises every thread of the browser's processes above other work, where
// the user may: the browser sets its processes' priorities itself (its
// renderers, where the demo runs, as ordinary work), and on Linux each thread
// has its own.
function raiseBrowser(browser) {
  const process = browser.process();
  if (!process) return;
  const parents = new Map();
  for (const name of fs.readdirSync("/proc").filter((entry) => /^\d+$/.test(entry))) {
    try {
      // pid (comm) state ppid ...: the command may hold spaces and parentheses.
      const stat = fs.readFileSync(`/proc/${name}/stat`, "utf8");
      parents.set(Number(name), Number(stat.slice(stat.lastIndexOf(")") + 2).split(" ")[1]));
    } catch {
      // Gone meanwhile.
    }
  }
  const ours = new Set([process.pid]);
  for (let grown = true; grown;) {
    grown = false;
    for (const [pid, parent] of parents) {
      if (ours.has(parent) && !ours.has(pid)) {
        ours.add(pid);
        grown = true;
      }
    }
  }
  for (const pid of ours) {
    try {
      for (const thread of fs.readdirSync(`/proc/${pid}/task`)) os.setPriority(Number(thread), -10);
    } catch {
      // Not allowed, or gone meanwhile.
    }
  }
}

// Starts the demo in a new page of the browser and gives the balls part's
// length in seconds, from its first picture to the ball scroller's first, as
// { shortest, longest, heldUp }: the bounds the looks at the canvas allow, and
// how long the page's timers were held up meanwhile.
async function ballsPartSeconds(browser, url, hz) {
  const page = await browser.newPage();
  if (hz) await page.evaluateOnNewDocument(animationFramesAt, hz);
  await page.evaluateOnNewDocument(watchParts);
  await page.goto(url);
  await until("the start screen", 30000, () =>
    page.evaluate(() => !document.getElementById("overlay").hidden &&
      /start/.test(document.getElementById("message").textContent)));
  raiseBrowser(browser);
  await page.keyboard.press("Enter");
  let heldAtStart = null;
  const log = await until("the ball scroller", (BALLS_SECONDS + 20) * 1000, async () => {
    const [entries, heldUp] = await page.evaluate(() => [window.partLog, window.heldUp]);
    const first = entries.findIndex(([, kind]) => kind === "balls");
    if (first >= 0 && heldAtStart === null) heldAtStart = heldUp;
    return first >= 0 && entries.slice(first).some(([, kind]) => kind === "scroller") && [entries, heldUp];
  });
  await page.close();
  const [entries, heldUp] = log;
  const start = entries.find(([, kind]) => kind === "balls");
  const end = entries.find(([time, kind]) => kind === "scroller" && time > start[0]);
  return { shortest: (end[2] - start[0]) / 1000, longest: (end[0] - start[2]) / 1000, heldUp: (heldUp - heldAtStart) / 1000 };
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
      let part;
      try {
        part = await ballsPartSeconds(browser, url, hz);
      } finally {
        await browser.close();
      }
      const { shortest, longest, heldUp } = part;
      const line = `${name}: the balls part lasted between ${shortest.toFixed(2)} and ${longest.toFixed(2)} s ` +
                   `(the page held up ${heldUp.toFixed(2)} s)`;
      if (longest >= BALLS_SECONDS * (1 - tolerance) && shortest - heldUp <= BALLS_SECONDS * (1 + tolerance) &&
          longest - shortest <= 0.5) {
        console.log(`ok: ${line}`);
      } else {
        console.log(`FAIL: ${line}, not ${BALLS_SECONDS} s within ${tolerance * 100} %`);
        failed = true;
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
