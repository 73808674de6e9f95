// Measures the web version in headless Chromium over one whole cycle of the
// parts (about a minute at 60 frames a second) and prints:
// - the work of one frame of each part: the median time from the end of one
//   present's wait (the page's animation frame) to the start of the next
//   present, which holds the part's drawing, the key poll and the sound's
//   step; and the median time of the present (conversion, canvas upload);
// - the intervals between presents: median and the share within 1.5 times it;
// - the pace: frames a second, the share of animation frames that brought a
//   new frame and the jitter of the intervals between the frames' times;
// - the bytes the page transfers (page, style, script, wasm), unpacked.
// - with BENCH, the web frame benchmark's figures first.
//   node measure.js SITE [BENCH]    (run through browser-test --measure)
"use strict";
const { serve, launch, until } = require("./harness.js");

// Frames of the parts in order, as the program counts them.
const PARTS = [["balls", 1500], ["ball scroller", 1500], ["logo", 251]];
const CYCLE = PARTS.reduce((sum, [, frames]) => sum + frames, 0);

const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.floor(sorted.length / 2)];
};

// The web frame benchmark (BENCH/index.html): its printed lines.
async function frameBench(browser, folder) {
  const server = await serve(folder, 0);
  try {
    const page = await browser.newPage();
    await page.goto(`http://127.0.0.1:${server.address().port}/`);
    await until("the frame benchmark", 120000, () =>
      page.evaluate(() => /done/.test(document.getElementById("out").textContent)));
    const out = (await page.evaluate(() => document.getElementById("out").textContent)).trim();
    await page.close();
    return out;
  } finally {
    server.close();
  }
}

(async () => {
  const [site, bench] = process.argv.slice(2);
  const server = await serve(site, 0);
  const browser = await launch();
  try {
    // The benchmark first, alone: the demo, once started, plays on for ever.
    if (bench) console.log(`frame benchmark in the browser:\n${await frameBench(browser, bench)}`);
    const page = await browser.newPage();
    // Every animation frame's time, from a loop of the page's own.
    await page.evaluateOnNewDocument(() => {
      window.qiroAnimationFrames = [];
      const step = (time) => {
        window.qiroAnimationFrames.push(time);
        requestAnimationFrame(step);
      };
      requestAnimationFrame(step);
    });
    let bytes = 0;
    const files = [];
    page.on("response", async (response) => {
      try {
        const body = await response.buffer();
        bytes += body.length;
        files.push(`${new URL(response.url()).pathname} ${body.length}`);
      } catch {}
    });
    await page.goto(`http://127.0.0.1:${server.address().port}/`, { waitUntil: "networkidle0" });
    await until("the start screen", 20000, () =>
      page.evaluate(() => document.getElementById("message").textContent === "click or press Enter to start"));
    await page.keyboard.press("Enter");
    await until("a whole cycle of the parts", 120000, () =>
      page.evaluate((n) => window.qiroFrames.length > n, CYCLE + 1));
    const frames = await page.evaluate(() => window.qiroFrames.map((f) => [...f]));

    console.log(`transferred: ${bytes} bytes (${(bytes / 1e6).toFixed(2)} MB): ${files.join(", ")}`);
    console.log(`timer: cross-origin isolated ${await page.evaluate(() => crossOriginIsolated)}`);
    // Frame i's work runs from frame i-1's animation frame to the start of
    // present i; the present itself runs from its start to its wait. Ten
    // frames at each part's start and end are left out.
    let first = 0;
    for (const [name, count] of PARTS) {
      const work = [];
      const present = [];
      for (let i = Math.max(first, 1) + 10; i < first + count - 10; i++) {
        work.push(frames[i][0] - frames[i - 1][2]);
        present.push(frames[i][1] - frames[i][0]);
      }
      console.log(`${name}: median frame work ${(median(work) * 1000).toFixed(0)} us, ` +
                  `present ${(median(present) * 1000).toFixed(0)} us, over ${work.length} frames`);
      first += count;
    }
    const intervals = [];
    for (let i = 1; i <= CYCLE; i++) intervals.push(frames[i][0] - frames[i - 1][0]);
    const m = median(intervals);
    const within = intervals.filter((t) => t <= 1.5 * m).length / intervals.length;
    console.log(`present intervals: median ${m.toFixed(2)} ms, ${(within * 100).toFixed(1)} % within 1.5 x median, ` +
                `longest ${Math.max(...intervals).toFixed(1)} ms, over ${intervals.length} presents`);
    // The pace against the page's animation frames: the share of them that
    // brought a new frame (every one, at 60 Hz), and the jitter of the
    // intervals between the frames, as the program saw them come.
    const shown = frames.slice(1, CYCLE + 1).map((f) => f[2]);
    const animation = await page.evaluate(() => window.qiroAnimationFrames);
    const during = animation.filter((t) => t > shown[0] && t <= shown[shown.length - 1]).length;
    const gaps = shown.slice(1).map((t, i) => t - shown[i]);
    const mean = gaps.reduce((a, b) => a + b, 0) / gaps.length;
    const jitter = Math.sqrt(gaps.reduce((a, b) => a + (b - mean) ** 2, 0) / gaps.length);
    console.log(`pace: ${(1000 / mean).toFixed(2)} frames a second, ${(100 * (shown.length - 1) / during).toFixed(1)} % ` +
                `of ${during} animation frames brought a new frame, interval jitter ${(jitter * 1000).toFixed(0)} us`);
  } finally {
    await browser.close();
    server.close();
  }
})();
