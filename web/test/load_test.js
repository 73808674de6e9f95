// The loading of the web page in headless Chromium:
//   node load_test.js SITE DATA
// - the pictures and sounds the generators write into the browser's virtual
//   file system are byte for byte the desktop build's (DATA/gfx, DATA/snd);
// - a file system the generators cannot write (a plain file where gfx/
//   belongs; a full one) stops the page with a message, not a black canvas;
// - a program (wasm or JS) that cannot be fetched is reported, with a reload;
// - a start before the generators are done keeps the progress on the screen,
//   has a running sound context from the viewer's click, and plays once they
//   are done;
// - a browser that cannot run the program is told so, and fetches nothing of
//   it: without WebAssembly SIMD, or under a policy that cannot compile
//   WebAssembly (no 'wasm-unsafe-eval', as browsers before it read the
//   page's), it is told which versions the page needs; with WebAssembly
//   turned off, that it is off.
// Prints one "ok:" line per case and exits 0, or "FAIL: ..." and exits 1.
"use strict";
const fs = require("fs");
const path = require("path");
const crypto = require("crypto");
const { serve, launch, sleep, until, Failure, check, overlayText } = require("./harness.js");

const [site, data] = process.argv.slice(2);
if (!data) {
  console.error("usage: node load_test.js SITE DATA");
  process.exit(64);
}

// Each case in a context of its own: no service worker or cache of another.
async function withPage(browser, fn) {
  const context = await browser.createBrowserContext();
  try {
    return await fn(await context.newPage());
  } finally {
    await context.close();
  }
}

// SHA-256 of every file in the desktop build's gfx/ and snd/.
function desktopHashes() {
  const hashes = {};
  for (const folder of ["gfx", "snd"]) {
    for (const name of fs.readdirSync(path.join(data, folder)).sort()) {
      hashes[`${folder}/${name}`] = crypto.createHash("sha256")
        .update(fs.readFileSync(path.join(data, folder, name))).digest("hex");
    }
  }
  return hashes;
}

// Ways the generators' file system fails, set up in the page before the
// generators run (when the program has loaded).
const BROKEN_FILE_SYSTEMS = [
  ["a plain file where gfx/ belongs", () => { Module.FS.writeFile("gfx", "in the way"); }],
  ["a full file system", () => {
    // Every file's write fails with ENOSPC; the terminal's (stderr) works.
    const write = Module.FS.write;
    Module.FS.write = (stream, ...rest) => {
      if (stream.tty) return write(stream, ...rest);
      throw new Module.FS.ErrnoError(28);
    };
  }],
];

// Holds the generators back until the test calls window.releaseGenerators():
// the page starts them from the first animation frame after the program has
// loaded, which is kept here.
function holdGenerators() {
  let module;
  Object.defineProperty(window, "Module", {
    configurable: true,
    get: () => module,
    set: (value) => {
      if (value === module) return;
      const loaded = value.onRuntimeInitialized;
      value.onRuntimeInitialized = () => {
        const frame = window.requestAnimationFrame;
        window.requestAnimationFrame = (callback) => {
          window.requestAnimationFrame = frame;
          window.releaseGenerators = () => frame(callback);
          return 0;
        };
        loaded();
      };
      module = value;
    },
  });
}

// Browsers that cannot run the program: [name, { script run before the
// page's, or page: the page's text changed as served }, the line it gets].
const TOO_OLD = /^This browser is too old for the demo: it needs Chrome or Edge 97, Firefox 102 or Safari 16\.4 \(iPhone and iPad: iOS 16\.4\) or newer\.$/;
const CANNOT_RUN = [
  ["without WebAssembly SIMD", {
    script: () => {
      const validate = WebAssembly.validate;
      // (A module with a SIMD instruction, 0xfd, does not validate.)
      WebAssembly.validate = (bytes) => !new Uint8Array(bytes).includes(0xfd) && validate(bytes);
    },
  }, TOO_OLD],
  // A browser from before 'wasm-unsafe-eval' reads the page's policy as
  // this one: no compiling of WebAssembly at all (its validating is allowed).
  ["a policy without 'wasm-unsafe-eval'", {
    page: (text) => text.replace(" 'wasm-unsafe-eval'", ""),
  }, TOO_OLD],
  ["WebAssembly turned off", { script: () => { delete window.WebAssembly; } }, /^WebAssembly is turned off in this browser/],
];

// Files the page cannot fetch.
const UNFETCHABLE = ["qirodemo.wasm", "qirodemo.js"];

(async () => {
  const server = await serve(site, 0);
  const url = `http://127.0.0.1:${server.address().port}/`;
  const browser = await launch();
  try {
    await withPage(browser, async (page) => {
      // The progress bar's every state while loading.
      await page.evaluateOnNewDocument(() => {
        window.qiroProgress = [];
        const value = Object.getOwnPropertyDescriptor(HTMLProgressElement.prototype, "value");
        Object.defineProperty(HTMLProgressElement.prototype, "value", {
          get() { return value.get.call(this); },
          set(number) {
            value.set.call(this, number);
            window.qiroProgress.push([this.getAttribute("aria-label"), this.value, this.max]);
          },
        });
      });
      await page.goto(url);
      await until("the start screen", 20000, async () => /start/.test(await overlayText(page)));
      await until("the generators", 20000, () => page.evaluate(() => document.getElementById("progress").hidden));
      const browserHashes = await page.evaluate(async () => {
        const hashes = {};
        for (const folder of ["gfx", "snd"]) {
          for (const name of Module.FS.readdir(folder).filter((n) => n !== "." && n !== "..").sort()) {
            const bytes = Module.FS.readFile(`${folder}/${name}`);
            const digest = new Uint8Array(await crypto.subtle.digest("SHA-256", bytes));
            hashes[`${folder}/${name}`] = [...digest].map((b) => b.toString(16).padStart(2, "0")).join("");
          }
        }
        return hashes;
      });
      const expected = desktopHashes();
      check(Object.keys(browserHashes).join(" ") === Object.keys(expected).join(" "),
            `the browser wrote ${Object.keys(browserHashes).join(" ")}, the desktop ${Object.keys(expected).join(" ")}`);
      for (const [file, hash] of Object.entries(expected)) {
        check(browserHashes[file] === hash, `${file} differs from the desktop build's`);
      }
      console.log(`ok: the browser's ${Object.keys(expected).length} generated files equal the desktop build's`);

      const states = await page.evaluate(() => window.qiroProgress);
      const wasmBytes = fs.statSync(path.join(site, "qirodemo.wasm")).size;
      const loading = states.filter(([label]) => label === "Loading the demo");
      check(loading.length >= 2 && loading.every(([, , max]) => max === wasmBytes) &&
            loading[loading.length - 1][1] === wasmBytes,
            `the progress bar did not count the wasm's ${wasmBytes} bytes: ${JSON.stringify(loading)}`);
      check(states.some(([label]) => label === "Making the pictures and sounds"),
            `the progress bar did not show the generators: ${JSON.stringify(states)}`);
      console.log(`ok: the progress bar counted ${loading.length} steps of the wasm's bytes, then the generators`);
    });

    for (const [name, breakIt] of BROKEN_FILE_SYSTEMS) {
      await withPage(browser, async (page) => {
        // The wrapper below evaluates the breakage's source, which the
        // page's Content-Security-Policy (no eval) would refuse.
        await page.setBypassCSP(true);
        // Wraps the page's Module as page.js sets it, so that the file
        // system is broken once the program has loaded.
        await page.evaluateOnNewDocument((source) => {
          let module;
          Object.defineProperty(window, "Module", {
            configurable: true,
            get: () => module,
            set: (value) => {
              const loaded = value.onRuntimeInitialized;
              value.onRuntimeInitialized = () => {
                (0, eval)(`(${source})`)();
                loaded();
              };
              module = value;
            },
          });
        }, breakIt.toString());
        await page.goto(url);
        const text = await until("a message", 20000, async () => {
          const shown = await overlayText(page);
          return /could not be written/.test(shown) && shown;
        });
        check(/cannot write gfx\/3Dball-a\.ppm/.test(text), `the message does not name the file: ${text}`);
        check(await page.evaluate(() => !document.getElementById("again").hidden), "no reload button");
        // The start screen's click does not start the demo.
        await page.keyboard.press("Enter");
        check((await overlayText(page)) === text, "the message went away on Enter");
        console.log(`ok: ${name}: "${text}"`);
      });
    }

    await withPage(browser, async (page) => {
      const errors = [];
      page.on("pageerror", (error) => errors.push(String(error)));
      await page.evaluateOnNewDocument(holdGenerators);
      await page.goto(url);
      await until("the start screen", 20000, async () => /start/.test(await overlayText(page)));
      await until("the generators held", 5000, () => page.evaluate(() => typeof window.releaseGenerators === "function"));
      await page.click("#start");
      await sleep(500);
      const early = await page.evaluate(() => ({
        overlay: !document.getElementById("overlay").hidden,
        progress: !document.getElementById("progress").hidden,
        presents: window.qiroFrames.length,
        sound: window.qiroAudioContexts.map((context) => context.state),
      }));
      check(early.overlay && early.progress && early.presents === 0,
            `before the generators are done the start screen's progress is gone: ${JSON.stringify(early)}`);
      check(early.sound.join(",") === "running", `no running sound context from the click: ${JSON.stringify(early.sound)}`);
      await page.evaluate(() => window.releaseGenerators());
      await until("presents", 20000, () => page.evaluate(() => window.qiroFrames.length > 30));
      const later = await page.evaluate(() => ({
        overlay: !document.getElementById("overlay").hidden,
        sound: window.qiroAudioContexts.map((context) => context.state),
      }));
      check(!later.overlay && later.sound.join(",") === "running",
            `after the generators: the start screen ${later.overlay ? "still shows" : "is gone"}, sound contexts ${JSON.stringify(later.sound)}`);
      check(errors.length === 0, `errors on the page: ${errors.join("; ")}`);
      console.log("ok: a start before the generators are done: the progress stays, the sound context runs from the click, then the demo plays");
    });

    // Browsers that cannot run the program: the line they get, and no
    // request for the program's files (nor a program run).
    for (const [name, setUp, line] of CANNOT_RUN) {
      await withPage(browser, async (page) => {
        const requested = [];
        await page.setRequestInterception(true);
        page.on("request", (request) => {
          requested.push(new URL(request.url()).pathname);
          if (request.isInterceptResolutionHandled()) return;
          if (request.isNavigationRequest() && request.url() === url && setUp.page) {
            fetch(url).then((answer) => answer.text()).then((text) => request.respond({
              status: 200,
              contentType: "text/html; charset=utf-8",
              body: setUp.page(text),
            }));
          } else {
            request.continue();
          }
        });
        if (setUp.script) await page.evaluateOnNewDocument(setUp.script);
        await page.goto(url);
        await sleep(1500);
        const text = await overlayText(page);
        check(line.test(text), `${name}: the page says "${text}"`);
        check(await page.evaluate(() => !document.getElementById("program") && typeof Module === "undefined"),
              `${name}: the page still runs the program`);
        const program = requested.filter((file) => /^\/qirodemo\./.test(file));
        check(program.length === 0, `${name}: the page fetched ${program.join(", ")}`);
        console.log(`ok: ${name}: "${text}", nothing of the program fetched`);
      });
    }

    for (const file of UNFETCHABLE) {
      await withPage(browser, async (page) => {
        await page.setRequestInterception(true);
        page.on("request", (request) => {
          if (new URL(request.url()).pathname === `/${file}`) request.abort();
          else request.continue();
        });
        await page.goto(url);
        const text = await until("a message", 20000, async () => {
          const shown = await overlayText(page);
          return /could not be loaded/.test(shown) && shown;
        });
        check(text.includes(file), `the message does not name ${file}: ${text}`);
        const button = await page.evaluate(() => {
          const again = document.getElementById("again");
          return again.hidden ? "" : again.textContent;
        });
        check(button === "Reload", `no reload button: "${button}"`);
        // The reload fetches again: with the file back, the start screen.
        page.removeAllListeners("request");
        await page.setRequestInterception(false);
        await Promise.all([page.waitForNavigation(), page.click("#again")]);
        await until("the start screen after the reload", 20000, async () => /start/.test(await overlayText(page)));
        console.log(`ok: ${file} not fetched: "${text}"; the reload brings the start screen`);
      });
    }
    console.log("PASS");
  } catch (error) {
    console.log(`FAIL: ${error instanceof Failure ? error.message : error.stack}`);
    process.exitCode = 1;
  } finally {
    await browser.close();
    server.close();
  }
})();
