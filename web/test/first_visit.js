// Measures a first visit to the web page in headless Chromium, with a cold
// cache, on a slow mobile link (1.6 Mbit/s down, 150 ms latency, through
// Chromium's network throttling) and on an open link, and prints for each:
// - the bytes on the wire (as the server sends them: brotli or gzip, with
//   the headers) and the files, up to the first picture;
// - the bytes on the wire for the whole visit, counted by the server, the
//   service worker's fetches for its offline copy included (through the
//   HTTP cache: the files the page has loaded cost a 304 each), up to the
//   moment the copy is complete;
// - the times from navigation to the start screen and to the first picture
//   on the canvas (the animation frame that shows the first present), the
//   viewer pressing Enter as soon as the start screen shows.
//   node first_visit.js SITE    (run through browser-test --first-visit)
"use strict";
const fs = require("fs");
const path = require("path");
const { serve, launch, until } = require("./harness.js");

const LINKS = [
  ["slow mobile link (1.6 Mbit/s, 150 ms)", { offline: false, latency: 150, downloadThroughput: 1.6e6 / 8,
                                              uploadThroughput: 0.75e6 / 8 }],
  ["open link", null],
];

async function visit(browser, url, conditions, wire, listed) {
  const before = wire();
  const context = await browser.createBrowserContext();
  try {
    const page = await context.newPage();
    const cdp = await page.createCDPSession();
    await cdp.send("Network.enable");
    if (conditions) await cdp.send("Network.emulateNetworkConditions", conditions);
    const urls = new Map();
    const files = [];
    let bytes = 0;
    cdp.on("Network.requestWillBeSent", (event) => urls.set(event.requestId, event.request.url));
    cdp.on("Network.loadingFinished", (event) => {
      bytes += event.encodedDataLength;
      files.push(`${new URL(urls.get(event.requestId)).pathname} ${event.encodedDataLength}`);
    });
    // The viewer: Enter as soon as the start screen shows.
    let startScreen = 0;
    await page.exposeFunction("qiroStartScreen", async (time) => {
      startScreen = time;
      await page.keyboard.press("Enter");
    });
    await page.evaluateOnNewDocument(() => {
      document.addEventListener("DOMContentLoaded", () => {
        const message = document.getElementById("message");
        new MutationObserver((changes, observer) => {
          if (/start/.test(message.textContent)) {
            observer.disconnect();
            window.qiroStartScreen(performance.now());
          }
        }).observe(message, { childList: true, characterData: true, subtree: true });
      });
    });
    await page.goto(url);
    const picture = await until("the first picture", 60000, () =>
      page.evaluate(() => window.qiroFrames.length > 0 && window.qiroFrames[0][2] > window.qiroFrames[0][0] &&
                    window.qiroFrames[0][2]));
    // The service worker in charge, with every file it lists in its cache.
    await until("the offline copy", 60000, () => page.evaluate(async (count) => {
      if (!navigator.serviceWorker.controller) return false;
      for (const name of await caches.keys()) {
        if ((await (await caches.open(name)).keys()).length === count) return true;
      }
      return false;
    }, listed));
    const whole = wire() - before;
    return { bytes, files, startScreen, picture, whole };
  } finally {
    await context.close();
  }
}

(async () => {
  const [site] = process.argv.slice(2);
  const server = await serve(site, 0);
  // Every byte the server writes, headers included, over all connections.
  const sockets = new Set();
  server.on("connection", (socket) => sockets.add(socket));
  const wire = () => [...sockets].reduce((sum, socket) => sum + socket.bytesWritten, 0);
  // The files the service worker keeps, as its list in sw.js names them.
  const listed = fs.readFileSync(path.join(site, "sw.js"), "utf8").match(/^ {2}\["[^"]+", "sha256-/gm).length;
  const browser = await launch();
  try {
    const url = `http://127.0.0.1:${server.address().port}/`;
    for (const [name, conditions] of LINKS) {
      const { bytes, files, startScreen, picture, whole } = await visit(browser, url, conditions, wire, listed);
      console.log(`${name}: ${bytes} bytes on the wire (${files.join(", ")}); ` +
                  `start screen at ${(startScreen / 1000).toFixed(2)} s, first picture at ${(picture / 1000).toFixed(2)} s; ` +
                  `${whole} bytes on the wire with the service worker's offline copy`);
    }
  } finally {
    await browser.close();
    server.close();
  }
})();
