// The web release as a visitor meets it, served at URL by a plain static
// server: the page loads without errors, starts on a click, and the canvas
// shows the balls part, as the desktop end-to-end tests' checker sees it.
//   node web_zip.js URL SHOTCHECK SHOTS
// Exits 0 silently, or prints "FAIL: ..." and exits 1.
"use strict";
const fs = require("fs");
const path = require("path");
const { execFileSync } = require("child_process");
const { launch, sleep, until, canvasPpm } = require("../../web/test/harness.js");

const [url, shotcheck, shots] = process.argv.slice(2);
if (!shots) {
  console.error("usage: node web_zip.js URL SHOTCHECK SHOTS");
  process.exit(64);
}
fs.mkdirSync(shots, { recursive: true });

function balls(file) {
  try {
    execFileSync(shotcheck, ["balls", file], { stdio: ["ignore", "pipe", "pipe"] });
    return true;
  } catch {
    return false;
  }
}

async function main() {
  const browser = await launch();
  try {
    const page = await browser.newPage();
    const problems = [];
    page.on("pageerror", (error) => problems.push(`page error: ${error}`));
    page.on("requestfailed", (request) => problems.push(`request failed: ${request.url()}`));
    page.on("response", (response) => {
      if (response.status() >= 400) problems.push(`${response.status()} for ${response.url()}`);
    });
    // Emscripten's word when the server sends the program with the wrong type.
    page.on("console", (message) => {
      if (/wasm streaming compile failed/.test(message.text())) problems.push(message.text());
    });
    await page.goto(url);
    await until("the start screen", 30000, () =>
      page.evaluate(() => document.getElementById("message").textContent === "click or press Enter to start"));
    await page.click("#overlay");
    // The balls part runs for 1500 frames from the start: looked at every
    // half second until the checker accepts it.
    let shot = 0;
    let seen = false;
    const end = Date.now() + 20000;
    while (!seen && Date.now() < end) {
      await sleep(500);
      const file = path.join(shots, `balls-${shot++}.ppm`);
      fs.writeFileSync(file, await canvasPpm(page));
      seen = balls(file);
    }
    if (!seen) throw new Error(`the canvas never showed the balls part (${shot} pictures in ${shots})`);
    if (problems.length) throw new Error(problems.join("; "));
  } finally {
    await browser.close();
  }
}

main().catch((error) => {
  console.log(`FAIL: ${error.message}`);
  process.exit(1);
});
