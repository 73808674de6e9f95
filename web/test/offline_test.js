// The service worker on a host as real ones behave, in headless Chromium:
//   node offline_test.js SITE SHOTCHECK SHOTS
// One origin holds two builds of the site at two paths (/one/ and /two/,
// the second a copy of SITE changed as a new build would be: its own page
// title and glue, hence its own hashes and version) and a third path (/s/)
// that is first one build and then the other. Like many hosts, the origin
// answers ".../index.html" with a redirect to ".../"; under a fourth path
// (/r/, the first build) it redirects the other way, ".../" to
// ".../index.html", so that the page the service worker keeps ("./") comes
// to it through a redirect. In front of web/serve.js
// sits a small proxy that makes these paths, can hand out a stale file, counts
// what goes over the wire, and is closed for every offline load, so that
// nothing the cache lacks can still come from the network (Chromium's offline
// mode does not cover the service worker's own fetches).
//   - A first visit: every file goes over the wire once, the service worker's
//     fetches included (it fills its cache through the HTTP cache).
//   - Link previews name absolute addresses.
//   - Both builds, once visited, play offline, each with its own page; every
//     request the page made online is answered from the cache, and the page
//     looks as it did online (the computed styles of every element); no
//     Content-Security-Policy violation on any load.
//   - A visit to .../index.html, redirected to .../ online, plays from the
//     cache; so does a visit to /r/, whose page the worker fetched through a
//     redirect (a page load refuses a redirected response from a worker).
//   - A stale qirodemo.js (the old build's) during a new build's install: the
//     install fails, the old copy goes on playing; once the host is right the
//     next visit installs the new build, whose activation deletes only that
//     path's old caches (an earlier worker's among them): the other paths
//     still play offline.
// Prints one "ok:" line per case and exits 0, or "FAIL: ..." and exits 1.
"use strict";
const crypto = require("crypto");
const fs = require("fs");
const http = require("http");
const os = require("os");
const path = require("path");
const { serve, launch, sleep, until, canvasPpm, Failure, check, overlayText, accepts } = require("./harness.js");

const [site, shotcheck, shots] = process.argv.slice(2);
if (!shots) {
  console.error("usage: node offline_test.js SITE SHOTCHECK SHOTS");
  process.exit(64);
}
fs.mkdirSync(shots, { recursive: true });

// The worker's list: [[file, integrity]] and its version.
const workerFiles = (worker) => JSON.parse(`[${/const FILES = \[([^\]]*(?:\][^\]]*)*?)\];/s.exec(worker)[1]}]`);
const workerVersion = (worker) => /const VERSION = "([^"]+)"/.exec(worker)[1];

// A second build: the same site with its own title and glue, and a worker
// that lists their hashes under a new version.
function secondBuild(from, to) {
  fs.cpSync(from, to, { recursive: true });
  const edit = (file, change) => fs.writeFileSync(path.join(to, file), change(fs.readFileSync(path.join(to, file), "utf8")));
  edit("index.html", (text) => text.replace("<title>QIRODEMO</title>", "<title>QIRODEMO 2</title>"));
  edit("qirodemo.js", (text) => `${text}\n// the second build\n`);
  edit("sw.js", (text) => {
    let worker = text.replace(/const VERSION = "([^"]+)"/, (whole, version) => `const VERSION = "${version}-two"`);
    for (const [file, integrity] of workerFiles(text)) {
      const name = file === "./" ? "index.html" : file;
      const hash = crypto.createHash("sha256").update(fs.readFileSync(path.join(to, name))).digest("base64");
      worker = worker.replace(`["${file}", "${integrity}"]`, `["${file}", "sha256-${hash}"]`);
    }
    return worker;
  });
}

// The host: /one/ and /two/ are the builds, /s/ is whichever build `s` names,
// with the first build's qirodemo.js while `stale` is set, /r/ the first;
// ".../index.html" is redirected to ".../", permanently (301, which the HTTP
// cache keeps) except under /two/ (302, which it does not), and "/r/" to
// "/r/index.html" (302). Every answer is logged with its body's bytes as
// sent, and the bytes on the wire counted per connection.
async function host(backendPort) {
  const state = { s: "one", stale: false, log: [], sockets: new Set(), port: 0 };
  const server = http.createServer((request, response) => {
    const url = new URL(request.url, "http://host");
    let target = url.pathname;
    if (target === "/r/") {
      state.log.push({ path: url.pathname, status: 302, bytes: 0 });
      response.writeHead(302, { Location: "/r/index.html" }).end();
      return;
    }
    if (target.startsWith("/r/")) {
      target = `/one/${target.slice(3)}`;
    } else if (target.endsWith("/index.html")) {
      const status = target.startsWith("/two/") ? 302 : 301;
      state.log.push({ path: url.pathname, status, bytes: 0 });
      response.writeHead(status, { Location: target.slice(0, -"index.html".length) }).end();
      return;
    }
    if (target.startsWith("/s/")) {
      const file = target.slice(3);
      target = `/${state.stale && file === "qirodemo.js" ? "one" : state.s}/${file}`;
    }
    const forward = http.request({ host: "127.0.0.1", port: backendPort, method: request.method, path: target + url.search,
                                   headers: request.headers }, (answer) => {
      let bytes = 0;
      answer.on("data", (chunk) => { bytes += chunk.length; });
      answer.on("end", () => state.log.push({ path: url.pathname, status: answer.statusCode, bytes }));
      response.writeHead(answer.statusCode, answer.headers);
      answer.pipe(response);
    });
    forward.on("error", () => response.destroy());
    request.pipe(forward);
  });
  server.on("connection", (socket) => state.sockets.add(socket));
  state.wire = () => [...state.sockets].reduce((sum, socket) => sum + socket.bytesWritten, 0);
  state.open = () => new Promise((resolve, reject) => {
    server.once("error", reject);
    server.listen(state.port, "127.0.0.1", () => {
      state.port = server.address().port;
      resolve();
    });
  });
  // Closed, and every open connection cut: the origin is gone.
  state.close = () => new Promise((resolve) => {
    server.close(() => resolve());
    server.closeAllConnections();
  });
  await state.open();
  return state;
}

// The page's own requests to the origin, and whether each came from the
// service worker, while `run` goes on.
async function requestsDuring(page, origin, run) {
  const seen = [];
  const failed = [];
  const onResponse = (response) => {
    if (response.url().startsWith(origin)) seen.push([new URL(response.url()).pathname, response.fromServiceWorker(), response.status()]);
  };
  const onFailed = (request) => {
    if (request.url().startsWith(origin)) failed.push(new URL(request.url()).pathname);
  };
  page.on("response", onResponse);
  page.on("requestfailed", onFailed);
  try {
    await run();
  } finally {
    page.off("response", onResponse);
    page.off("requestfailed", onFailed);
  }
  return { seen, failed };
}

// The computed style of every element of the page (the canvas's transform,
// which the page sets from the window's size, left out).
const styles = (page) =>
  page.evaluate(() => {
    const properties = ["display", "position", "color", "background-color", "font-family", "font-size", "margin-top",
                        "padding-left", "border-top-width", "width", "height", "visibility"];
    return [...document.querySelectorAll("*")].map((element) => {
      const style = getComputedStyle(element);
      return `${element.tagName.toLowerCase()}${element.id ? "#" + element.id : ""}: ` +
             properties.map((property) => `${property}=${style.getPropertyValue(property)}`).join(" ");
    });
  });

// Content-Security-Policy violations on any load: reported by the page's
// documents and on the console.
const violations = [];

// The start screen, once the generators have written their files (a
// violation of the page's policy fails at once).
async function startScreen(page, what) {
  await until(`the start screen (${what})`, 20000, async () => {
    check(violations.length === 0, `Content-Security-Policy violations (${what}): ${violations.join("; ")}`);
    return /start/.test(await overlayText(page));
  });
  await until(`the generators (${what})`, 20000, () => page.evaluate(() => document.getElementById("progress").hidden));
}

// From the start screen, a click; fails unless the desktop checker accepts
// the canvas as the balls part a few seconds later.
async function plays(page, what) {
  await startScreen(page, what);
  await page.click("#overlay");
  await until(`presents (${what})`, 15000, () => page.evaluate(() => window.qiroFrames.length > 30));
  await sleep(3000);
  const file = path.join(shots, `${what.replace(/[^a-z0-9]+/gi, "-")}.ppm`);
  fs.writeFileSync(file, await canvasPpm(page));
  check(accepts(shotcheck, "balls", file), `${what}: the balls part is not showing`);
}

// The worker of `scope` in charge of the page, with its cache complete.
async function installed(page, scope, files) {
  await until(`the service worker of ${scope} in charge`, 30000, () => page.evaluate(() => !!navigator.serviceWorker.controller));
  await until(`the cache of ${scope}`, 30000, () => page.evaluate(async (scope, files) => {
    for (const name of await caches.keys()) {
      if (name.startsWith(`qirodemo ${scope} `) && (await (await caches.open(name)).keys()).length === files) return true;
    }
    return false;
  }, scope, files));
}

// The names of the origin's caches.
const cacheNames = (page) => page.evaluate(() => caches.keys());

(async () => {
  const top = fs.mkdtempSync(path.join(os.tmpdir(), "qiro-offline-"));
  fs.cpSync(site, path.join(top, "one"), { recursive: true });
  secondBuild(site, path.join(top, "two"));
  const oneWorker = fs.readFileSync(path.join(top, "one", "sw.js"), "utf8");
  const twoWorker = fs.readFileSync(path.join(top, "two", "sw.js"), "utf8");
  const files = workerFiles(oneWorker).length;
  const backend = await serve(top, 0);
  const origin = await host(backend.address().port);
  const base = () => `http://127.0.0.1:${origin.port}`;
  const browser = await launch();
  const context = await browser.createBrowserContext();
  const page = await context.newPage();
  await page.exposeFunction("qiroViolation", (text) => violations.push(text));
  await page.evaluateOnNewDocument(() => {
    document.addEventListener("securitypolicyviolation", (event) =>
      window.qiroViolation(`${event.violatedDirective} ${event.blockedURI} (${location.pathname})`));
  });
  page.on("console", (message) => {
    if (/Content.Security.Policy/i.test(message.text())) violations.push(message.text());
  });
  const noViolations = (when) => check(violations.length === 0, `Content-Security-Policy violations ${when}: ${violations.join("; ")}`);
  let status = 0;
  try {
    // A first visit, at /one/index.html (redirected to /one/): each file
    // over the wire once, the worker's fetches included.
    const online = {};
    const firstVisit = await requestsDuring(page, base(), async () => {
      await page.goto(`${base()}/one/index.html`);
      await installed(page, `${base()}/one/`, files);
      await startScreen(page, "the first visit");
      online.one = await styles(page);
    });
    check((await page.title()) === "QIRODEMO", `the first build's page is "${await page.title()}"`);
    // Link previews need absolute addresses, or none.
    const previews = await page.evaluate(() => [...document.querySelectorAll('meta[property="og:url"], meta[property="og:image"]')]
      .map((meta) => meta.content));
    check(previews.every((address) => /^https?:\/\/[^/]+\//.test(address)), `link preview addresses not absolute: ${previews.join(", ")}`);
    await sleep(500);
    const sent = new Map();
    for (const { path: name, status: code, bytes } of origin.log) {
      if (code === 200) sent.set(name, [...(sent.get(name) || []), bytes]);
    }
    const twice = [...sent].filter(([, all]) => all.length > 1);
    const total = [...sent.values()].flat().reduce((a, b) => a + b, 0);
    check(twice.length === 0, `sent twice on a first visit: ${twice.map(([name, all]) => `${name} (${all.join(", ")} bytes)`).join(", ")}`);
    for (const [file] of workerFiles(oneWorker)) {
      const name = `/one/${file === "./" ? "" : file}`;
      check(sent.has(name), `${name} never went over the wire on the first visit`);
    }
    noViolations("on the first visit");
    console.log(`ok: first visit: ${origin.wire()} bytes on the wire (${total} in bodies), the service worker's included; ` +
                `each of the ${sent.size} files sent once`);

    // The second build, at its own path.
    await requestsDuring(page, base(), async () => {
      await page.goto(`${base()}/two/`);
      await installed(page, `${base()}/two/`, files);
      await startScreen(page, "the second build");
      online.two = await styles(page);
    });
    // /r/, whose page comes through a redirect.
    await page.goto(`${base()}/r/`);
    await installed(page, `${base()}/r/`, files);
    await startScreen(page, "the page at /r/");

    const names = await cacheNames(page);
    check(names.includes(`qirodemo ${base()}/one/ ${workerVersion(oneWorker)}`) &&
          names.includes(`qirodemo ${base()}/two/ ${workerVersion(twoWorker)}`), `the caches after two visits: ${names.join(", ")}`);

    // Offline, the origin closed: both builds play from their caches.
    const offline = async (scope, title, what, expected, look) => {
      let now;
      const { seen, failed } = await requestsDuring(page, base(), async () => {
        await page.goto(`${base()}${scope}`).catch((error) => check(false, `${what}: ${error.message}`));
        check((await page.title()) === title, `${what}: the page is "${await page.title()}"`);
        await startScreen(page, what);
        now = await styles(page);
        await plays(page, what);
      });
      check(failed.length === 0, `${what}: requests failed: ${failed.join(", ")}`);
      const network = seen.filter(([, worker]) => !worker).map(([name]) => name);
      check(network.length === 0, `${what}: not from the cache: ${network.join(", ")}`);
      const made = new Set(seen.map(([name]) => name.replace(/index\.html$/, "")));
      const missing = expected.filter((name) => !made.has(name));
      check(missing.length === 0, `${what}: requests of the first visit not made: ${missing.join(", ")}`);
      const changed = now.map((line, i) => [line, look[i]]).filter(([a, b]) => a !== b);
      check(now.length === look.length && changed.length === 0,
            `${what}: the page does not look as it did online: ${changed.slice(0, 3).map(([a, b]) => `${a} (online: ${b})`).join("; ")}`);
    };
    // The same-origin requests the page itself made on its first visit.
    const pageRequests = (scope) =>
      [...new Set(firstVisit.seen.map(([name]) => name.replace(/^\/one\//, scope).replace(/index\.html$/, "")))];
    await origin.close();
    await page.setOfflineMode(true);
    await offline("/one/", "QIRODEMO", "offline, the first build", pageRequests("/one/"), online.one);
    await offline("/two/", "QIRODEMO 2", "offline, the second build", pageRequests("/two/"), online.two);
    await offline("/one/index.html", "QIRODEMO", "offline, /one/index.html", pageRequests("/one/"), online.one);
    await offline("/two/index.html", "QIRODEMO 2", "offline, /two/index.html", pageRequests("/two/"), online.two);
    await offline("/r/", "QIRODEMO", "offline, /r/ (its page fetched through a redirect)", pageRequests("/r/"), online.one);
    await offline("/r/index.html", "QIRODEMO", "offline, /r/index.html", pageRequests("/r/"), online.one);
    noViolations("offline");
    await page.setOfflineMode(false);
    await origin.open();
    console.log(`ok: two builds at two paths of one origin both play offline, with the origin closed, every request of ` +
                `the first visit answered from the cache (${pageRequests("/one/").length} files), each page as it looked online; ` +
                `so does a copy whose page the host hands out through a redirect`);

    // Online again, a visit to /one/index.html, which the host redirects.
    await page.goto(`${base()}/one/index.html`);
    check((await page.title()) === "QIRODEMO", `/one/index.html online: the page is "${await page.title()}"`);
    await plays(page, "index.html redirected");
    console.log("ok: with .../index.html redirected to .../, a second visit to .../index.html plays");

    // /s/: the first build, then the second with a stale qirodemo.js. Caches
    // named as earlier workers named them ("qirodemo-" and a version) are
    // there already: the one holding /s/'s page is /s/'s own and goes, the
    // other stays.
    await page.evaluate(async (own, other) => {
      await (await caches.open("qirodemo-0123456789abcdef")).put(own, new Response("an earlier build"));
      await (await caches.open("qirodemo-fedcba9876543210")).put(other, new Response("an earlier build"));
    }, `${base()}/s/`, `${base()}/elsewhere/`);
    await page.goto(`${base()}/s/`);
    await installed(page, `${base()}/s/`, files);
    const sOne = `qirodemo ${base()}/s/ ${workerVersion(oneWorker)}`;
    const sTwo = `qirodemo ${base()}/s/ ${workerVersion(twoWorker)}`;
    const first = await cacheNames(page);
    check(first.includes(sOne) && !first.includes("qirodemo-0123456789abcdef") && first.includes("qirodemo-fedcba9876543210"),
          `the caches after the first visit to /s/: ${first.join(", ")}`);
    origin.s = "two";
    origin.stale = true;
    const outcome = await page.evaluate(async () => {
      const registration = await navigator.serviceWorker.getRegistration();
      await registration.update().catch(() => {});
      const worker = registration.installing || registration.waiting;
      if (!worker) return "no new worker";
      return new Promise((resolve) => {
        const done = () => { if (worker.state === "redundant" || worker.state === "activated") resolve(worker.state); };
        worker.addEventListener("statechange", done);
        done();
      });
    });
    check(outcome === "redundant", `with a stale qirodemo.js the new build's install ends "${outcome}"`);
    const afterStale = await cacheNames(page);
    check(afterStale.includes(sOne) && !afterStale.includes(sTwo), `the caches after the failed install: ${afterStale.join(", ")}`);
    await page.goto(`${base()}/s/`);
    check((await page.title()) === "QIRODEMO", `after the failed install the page is "${await page.title()}"`);
    await plays(page, "the old copy after a stale file");
    console.log("ok: a stale qirodemo.js fails the new build's install; the old copy goes on playing");

    // The host right again: the next visit installs the new build.
    origin.stale = false;
    await page.goto(`${base()}/s/`);
    await page.evaluate(async () => (await navigator.serviceWorker.getRegistration()).update().catch(() => {}));
    await until("the second build in charge of /s/", 30000, async () => {
      const names = await cacheNames(page);
      return names.includes(sTwo) && !names.includes(sOne);
    });
    await page.goto(`${base()}/s/`);
    check((await page.title()) === "QIRODEMO 2", `after the retry the page is "${await page.title()}"`);
    await origin.close();
    await page.setOfflineMode(true);
    await offline("/s/", "QIRODEMO 2", "offline, /s/ after its update", pageRequests("/s/"), online.two);
    await offline("/one/", "QIRODEMO", "offline, the first build after /s/ updated", pageRequests("/one/"), online.one);
    await offline("/two/", "QIRODEMO 2", "offline, the second build after /s/ updated", pageRequests("/two/"), online.two);
    noViolations("at the end");
    console.log("ok: once the host is right the next visit installs the new build; its activation deletes only the " +
                "old cache of its own path: the other paths still play offline");
  } catch (error) {
    console.log(`FAIL: ${error instanceof Failure ? error.message : error.stack}`);
    status = 1;
  } finally {
    await browser.close();
    await origin.close().catch(() => {});
    backend.close();
    fs.rmSync(top, { recursive: true, force: true });
  }
  process.exit(status);
})();
