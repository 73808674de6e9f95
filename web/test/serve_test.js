// The page's web server (web/serve.js) on a temporary folder, asked over
// real connections for paths that try to leave the folder (symbolic links
// among them) or do not decode, and with methods it does not serve; for each
// kind of file the site holds, compressed or not as the request accepts;
// with conditional requests; and with HEAD against GET. Run by node's own
// test runner:
//   node --test web/test/serve_test.js
"use strict";
const test = require("node:test");
const assert = require("node:assert/strict");
const fs = require("node:fs");
const http = require("node:http");
const os = require("node:os");
const path = require("node:path");
const zlib = require("node:zlib");
const { serve } = require("../serve.js");

// top/site is served. Beside it lie files a request must never reach: one in
// the folder above, an index page there, and a sibling folder whose name
// begins with the site's own; symbolic links in the site lead to them, to a
// file of the site's own, and round in a loop.
function makeTree() {
  const top = fs.mkdtempSync(path.join(os.tmpdir(), "qiro-serve-"));
  const files = {
    "site/index.html": "the page\n",
    "site/sub/page.txt": "a page below\n",
    "site/style.css": "body { color: #ccc; }\n".repeat(50),
    "site/sw.js": "self.addEventListener(\"fetch\", () => {});\n".repeat(50),
    "site/about.html": "<p>about the demo</p>\n".repeat(50),
    "site/manifest.webmanifest": JSON.stringify({
      name: "QIRODEMO",
      icons: [32, 64, 256].map((size) => ({ src: `icon-${size}.png`, sizes: `${size}x${size}`, type: "image/png" })),
    }),
    "site/program.wasm": Buffer.from([0, 0x61, 0x73, 0x6d, 1, 0, 0, 0, ...new Array(500).fill(0)]),
    "site/icon.png": Buffer.from([0x89, 0x50, 0x4e, 0x47, ...new Array(500).fill(7)]),
    "secret.txt": "OUTSIDE: beside the site\n",
    "index.html": "OUTSIDE: the index above the site\n",
    "site-private/file.txt": "OUTSIDE: a sibling named like the site\n",
  };
  for (const [name, text] of Object.entries(files)) {
    fs.mkdirSync(path.dirname(path.join(top, name)), { recursive: true });
    fs.writeFileSync(path.join(top, name), text);
  }
  const links = {
    "site/escape.txt": "../secret.txt",
    "site/above": "..",
    "site/absolute.txt": path.join(top, "secret.txt"),
    "site/alias.html": "index.html",
    "site/loop": "loop",
    "site/dangling.txt": "nothing-here.txt",
  };
  for (const [name, target] of Object.entries(links)) fs.symlinkSync(target, path.join(top, name));
  return top;
}

// One request with the target sent exactly as written, on its own connection.
// The body comes back as the server sent it (bytes) and decoded (text).
function ask(port, method, target, headers = {}) {
  return new Promise((resolve, reject) => {
    const request = http.request({ host: "127.0.0.1", port, method, path: target, headers, agent: false }, (response) => {
      const chunks = [];
      response.on("data", (chunk) => chunks.push(chunk));
      response.on("end", () => {
        const bytes = Buffer.concat(chunks);
        resolve({ status: response.statusCode, headers: response.headers, bytes, body: bytes.toString() });
      });
    });
    // A server that crashed or hangs gives no answer: fail, do not wait.
    request.setTimeout(5000, () => request.destroy(new Error(`no answer to ${method} ${target} within 5 s`)));
    request.on("error", reject);
    request.end();
  });
}

// [request target, method, status, body] (body checked only where given).
const CASES = [
  // What the folder holds is served.
  ["/", "GET", 200, "the page\n"],
  ["/index.html", "HEAD", 200, ""],
  ["/sub/page.txt", "GET", 200, "a page below\n"],
  ["/missing.html", "GET", 404],
  // Encoded "..", in every spelling: not found, never a file from outside.
  ["/..%2fsecret.txt", "GET", 404],
  ["/..%2f..%2fsecret.txt", "GET", 404],
  ["/sub/..%2f..%2fsecret.txt", "GET", 404],
  ["/%2e%2e%2fsecret.txt", "GET", 404],
  ["/%2E%2E%2Fsecret.txt", "GET", 404],
  ["/.%2e%2fsecret.txt", "GET", 404],
  ["/%2e.%2fsecret.txt", "GET", 404],
  ["/%2e%2e/secret.txt", "GET", 404],
  ["/..%2f", "GET", 404],
  ["/..%2fsite-private%2ffile.txt", "GET", 404],
  ["/..%5csecret.txt", "GET", 404],
  ["/%252e%252e%252fsecret.txt", "GET", 404],
  ["/..%2fsecret.txt", "HEAD", 404],
  // Symbolic links: served only where they lead to a file inside the folder.
  ["/escape.txt", "GET", 404],
  ["/above/secret.txt", "GET", 404],
  ["/above/site-private/file.txt", "GET", 404],
  ["/above/", "GET", 404],
  ["/absolute.txt", "GET", 404],
  ["/absolute.txt", "HEAD", 404],
  ["/alias.html", "GET", 200, "the page\n"],
  ["/dangling.txt", "GET", 404],
  // A folder named without its slash is no file.
  ["/sub", "GET", 404],
  // A failure other than "not found" (here a loop of links): 500, and the
  // server goes on.
  ["/loop", "GET", 500],
  ["/loop", "HEAD", 500],
  // Paths that do not decode: a NUL, bad % escapes, bytes that are not UTF-8
  // (an over-long "../" among them).
  ["/%00", "GET", 400],
  ["/index.html%00.txt", "GET", 400],
  ["/%zz", "GET", 400],
  ["/%", "GET", 400],
  ["/%e2%82", "GET", 400],
  ["/%c0%ae%c0%ae%c0%afsecret.txt", "GET", 400],
  // Only GET and HEAD are served.
  ["/index.html", "POST", 405],
  ["/index.html", "PUT", 405],
  ["/index.html", "DELETE", 405],
  ["/", "OPTIONS", 405],
  ["/..%2fsecret.txt", "PATCH", 405],
];

test("serves only the folder's files, to GET and HEAD, and keeps answering", async (t) => {
  const top = makeTree();
  const server = await serve(path.join(top, "site"), 0);
  const port = server.address().port;
  t.after(() => {
    server.close();
    fs.rmSync(top, { recursive: true, force: true });
  });
  for (const [target, method, status, body] of CASES) {
    await t.test(`${method} ${target}`, async () => {
      const answer = await ask(port, method, target);
      assert.equal(answer.status, status);
      assert.doesNotMatch(answer.body, /OUTSIDE/);
      if (body !== undefined) assert.equal(answer.body, body);
      if (status === 405) assert.equal(answer.headers.allow, "GET, HEAD");
    });
  }
  await t.test("still answers afterwards", async () => {
    const answer = await ask(port, "GET", "/");
    assert.equal(answer.status, 200);
    assert.equal(answer.body, "the page\n");
  });
});

// [path, Accept-Encoding sent, Content-Encoding expected, Content-Type
// expected, status (200 unless given)]
const ENCODING_CASES = [
  // Text and WebAssembly, compressed as the browser accepts.
  ["/about.html", "gzip, deflate, br", "br", "text/html; charset=utf-8"],
  ["/style.css", "gzip", "gzip", "text/css; charset=utf-8"],
  ["/program.wasm", "gzip, deflate", "gzip", "application/wasm"],
  ["/program.wasm", "br", "br", "application/wasm"],
  ["/manifest.webmanifest", "gzip", "gzip", "application/manifest+json"],
  ["/sw.js", "gzip, br", "br", "text/javascript; charset=utf-8"],
  ["/sw.js", "*", "br", "text/javascript; charset=utf-8"],
  // Refused or not offered: sent as it is.
  ["/style.css", "", undefined, "text/css; charset=utf-8"],
  ["/style.css", "identity", undefined, "text/css; charset=utf-8"],
  ["/style.css", "br;q=0, gzip;q=0", undefined, "text/css; charset=utf-8"],
  ["/style.css", "br;q=0, gzip", "gzip", "text/css; charset=utf-8"],
  ["/style.css", "GZIP", "gzip", "text/css; charset=utf-8"],
  // Chosen by q-value, brotli first among equals.
  ["/style.css", "br;q=0.1, gzip;q=1", "gzip", "text/css; charset=utf-8"],
  ["/style.css", "br;q=0.5, gzip;q=0.5", "br", "text/css; charset=utf-8"],
  ["/style.css", "gzip;q=0.5, br;q=0.9", "br", "text/css; charset=utf-8"],
  ["/style.css", "br;q=0.1, *;q=0.5", "gzip", "text/css; charset=utf-8"],
  ["/style.css", "gzip;q=0.2, identity", undefined, "text/css; charset=utf-8"],
  ["/style.css", "br;q=0, gzip;q=0.001", "gzip", "text/css; charset=utf-8"],
  ["/style.css", "gzip, identity;q=0", "gzip", "text/css; charset=utf-8"],
  // Nothing acceptable left: 406.
  ["/style.css", "identity;q=0", undefined, "text/plain; charset=utf-8", 406],
  ["/style.css", "*;q=0", undefined, "text/plain; charset=utf-8", 406],
  ["/style.css", "br;q=0, gzip;q=0, identity;q=0", undefined, "text/plain; charset=utf-8", 406],
  ["/style.css", "*;q=0, identity", undefined, "text/css; charset=utf-8"],
  // Pictures are compressed already.
  ["/icon.png", "gzip, br", undefined, "image/png"],
  ["/icon.png", "gzip, identity;q=0", undefined, "text/plain; charset=utf-8", 406],
];

function decode(encoding, bytes) {
  if (encoding === "gzip") return zlib.gunzipSync(bytes);
  if (encoding === "br") return zlib.brotliDecompressSync(bytes);
  return bytes;
}

test("sends each kind of file with its type, compressed when the browser accepts it", async (t) => {
  const top = makeTree();
  const site = path.join(top, "site");
  const server = await serve(site, 0);
  const port = server.address().port;
  t.after(() => {
    server.close();
    fs.rmSync(top, { recursive: true, force: true });
  });
  for (const [target, accept, encoding, type, status = 200] of ENCODING_CASES) {
    await t.test(`${target} accepting "${accept}"`, async () => {
      const answer = await ask(port, "GET", target, accept ? { "Accept-Encoding": accept } : {});
      assert.equal(answer.status, status);
      assert.equal(answer.headers["content-type"], type);
      assert.equal(answer.headers["content-encoding"], encoding);
      assert.equal(Number(answer.headers["content-length"]), answer.bytes.length);
      assert.equal(answer.headers["x-content-type-options"], "nosniff");
      if (status !== 200) return;
      assert.deepEqual(decode(encoding, answer.bytes), fs.readFileSync(path.join(site, target)));
      if (encoding) assert.ok(answer.bytes.length < fs.statSync(path.join(site, target)).size, "not smaller");
      if (type !== "image/png") assert.equal(answer.headers.vary, "Accept-Encoding");
    });
  }
  await t.test("HEAD gives the compressed length and no body", async () => {
    const get = await ask(port, "GET", "/style.css", { "Accept-Encoding": "gzip" });
    const head = await ask(port, "HEAD", "/style.css", { "Accept-Encoding": "gzip" });
    assert.equal(head.status, 200);
    assert.equal(head.headers["content-encoding"], "gzip");
    assert.equal(head.headers["content-length"], get.headers["content-length"]);
    assert.equal(head.bytes.length, 0);
  });
});

// [what, request headers from the first answer's ETag and Last-Modified,
// status expected]
const CONDITIONAL_CASES = [
  ["If-None-Match with the tag", (tag) => ({ "If-None-Match": tag }), 304],
  ["If-None-Match with the tag, weak", (tag) => ({ "If-None-Match": `W/${tag}` }), 304],
  ["If-None-Match with the tag among others", (tag) => ({ "If-None-Match": `"other", ${tag}` }), 304],
  ["If-None-Match: *", () => ({ "If-None-Match": "*" }), 304],
  ["If-None-Match with another tag", () => ({ "If-None-Match": "\"other\"" }), 200],
  ["If-None-Match with the tag of another encoding", (tag) => ({ "If-None-Match": tag, "Accept-Encoding": "gzip" }), 200],
  ["If-Modified-Since the file's date", (tag, date) => ({ "If-Modified-Since": date }), 304],
  ["If-Modified-Since an hour before", (tag, date) => ({ "If-Modified-Since": new Date(Date.parse(date) - 3600e3).toUTCString() }), 200],
  ["If-Modified-Since, not a date", () => ({ "If-Modified-Since": "yesterday" }), 200],
  ["If-None-Match overrules If-Modified-Since", (tag, date) => ({ "If-None-Match": "\"other\"", "If-Modified-Since": date }), 200],
];

// Status and headers without those that name the moment of the answer.
const comparable = (answer) => {
  const { date, connection, "keep-alive": keepAlive, ...headers } = answer.headers;
  return { status: answer.status, headers };
};

test("answers conditional requests with 304, HEAD as GET, compresses each file once", async (t) => {
  const top = makeTree();
  const site = path.join(top, "site");
  const server = await serve(site, 0);
  const port = server.address().port;
  t.after(() => {
    server.close();
    fs.rmSync(top, { recursive: true, force: true });
  });
  const first = await ask(port, "GET", "/about.html", { "Accept-Encoding": "br" });
  const tag = first.headers.etag;
  const date = first.headers["last-modified"];
  assert.match(tag, /^"[^"]+"$/);
  assert.ok(!Number.isNaN(Date.parse(date)), `Last-Modified: ${date}`);
  for (const [what, headers, status] of CONDITIONAL_CASES) {
    await t.test(what, async () => {
      const answer = await ask(port, "GET", "/about.html", { "Accept-Encoding": "br", ...headers(tag, date) });
      assert.equal(answer.status, status);
      if (status === 304) {
        assert.equal(answer.bytes.length, 0);
        assert.equal(answer.headers.etag, tag);
        assert.equal(answer.headers.vary, "Accept-Encoding");
      } else {
        assert.equal(decode(answer.headers["content-encoding"], answer.bytes).toString(), "<p>about the demo</p>\n".repeat(50));
      }
    });
  }

  // HEAD gets GET's status and headers, and no body.
  const heads = [
    ["/about.html", {}],
    ["/about.html", { "Accept-Encoding": "gzip" }],
    ["/about.html", { "Accept-Encoding": "br", "If-None-Match": tag }],
    ["/icon.png", { "Accept-Encoding": "br" }],
    ["/style.css", { "Accept-Encoding": "identity;q=0" }],
    ["/missing.html", {}],
    ["/escape.txt", {}],
    ["/loop", {}],
  ];
  for (const [target, headers] of heads) {
    await t.test(`HEAD ${target} ${JSON.stringify(headers)} as GET`, async () => {
      const get = await ask(port, "GET", target, headers);
      const head = await ask(port, "HEAD", target, headers);
      assert.deepEqual(comparable(head), comparable(get));
      assert.equal(head.bytes.length, 0);
    });
  }

  await t.test("a changed file gets a new tag, and its new contents compressed", async () => {
    const original = zlib.brotliCompress;
    let made = 0;
    zlib.brotliCompress = (...args) => {
      made++;
      return original(...args);
    };
    try {
      const css = path.join(site, "style.css");
      for (let i = 0; i < 3; i++) await ask(port, "GET", "/style.css", { "Accept-Encoding": "br" });
      assert.equal(made, 1, `compressed ${made} times for 3 requests`);
      const before = (await ask(port, "GET", "/style.css", { "Accept-Encoding": "br" })).headers.etag;
      const text = "body { color: #fff; }\n".repeat(60);
      fs.writeFileSync(css, text);
      const answer = await ask(port, "GET", "/style.css", { "Accept-Encoding": "br", "If-None-Match": before });
      assert.equal(answer.status, 200);
      assert.notEqual(answer.headers.etag, before);
      assert.equal(decode("br", answer.bytes).toString(), text);
      assert.equal(made, 2);
    } finally {
      zlib.brotliCompress = original;
    }
  });

  // A rewrite that keeps the file's size, and its time to the second or
  // altogether (as cp -p, touch -r or an unpacked archive leave it): only the
  // contents tell the versions apart. [when, the rewrite's time in ms after
  // the first version's whole second]
  const sameSize = [
    ["within the same second", 600],
    ["with its time kept", 0],
  ];
  for (const [when, later] of sameSize) {
    await t.test(`a file rewritten at the same size ${when} gets a new tag and its new contents`, async () => {
      const file = path.join(site, "rewritten.txt");
      const second = Math.floor(Date.now() / 1000) * 1000;
      fs.writeFileSync(file, "the first version\n");
      fs.utimesSync(file, second / 1000, second / 1000);
      const before = await ask(port, "GET", "/rewritten.txt");
      assert.equal(before.body, "the first version\n");
      // The change time moves on at the kernel's clock tick, a few ms.
      await new Promise((resolve) => setTimeout(resolve, 30));
      const text = "the other version\n";
      fs.writeFileSync(file, text);
      fs.utimesSync(file, (second + later) / 1000, (second + later) / 1000);
      const answer = await ask(port, "GET", "/rewritten.txt", { "If-None-Match": before.headers.etag });
      assert.equal(answer.status, 200);
      assert.notEqual(answer.headers.etag, before.headers.etag);
      assert.equal(answer.body, text);
    });
  }

  await t.test("two files of the same size and time get different tags", async () => {
    const when = new Date(Math.floor(Date.now() / 1000) * 1000);
    const tags = [];
    for (const [name, text] of [["one.txt", "first\n"], ["two.txt", "other\n"]]) {
      fs.writeFileSync(path.join(site, name), text);
      fs.utimesSync(path.join(site, name), when, when);
      tags.push((await ask(port, "GET", `/${name}`)).headers.etag);
    }
    assert.notEqual(tags[0], tags[1]);
    const answer = await ask(port, "GET", "/two.txt", { "If-None-Match": tags[0] });
    assert.equal(answer.status, 200);
    assert.equal(answer.body, "other\n");
  });

  await t.test("too many open files: 503, and the next request is served", async () => {
    const original = fs.promises.stat;
    fs.promises.stat = async () => {
      fs.promises.stat = original;
      throw Object.assign(new Error("EMFILE: too many open files"), { code: "EMFILE" });
    };
    try {
      const busy = await ask(port, "GET", "/sub/page.txt");
      assert.equal(busy.status, 503);
      const again = await ask(port, "GET", "/sub/page.txt");
      assert.equal(again.status, 200);
      assert.equal(again.body, "a page below\n");
    } finally {
      fs.promises.stat = original;
    }
  });
});
