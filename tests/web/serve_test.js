// The page's web server (web/serve.js) on a temporary folder, asked over
// real connections for paths that try to leave the folder or do not decode,
// and with methods it does not serve. Run by node's own test runner:
//   node --test tests/web/serve_test.js
"use strict";
const test = require("node:test");
const assert = require("node:assert/strict");
const fs = require("node:fs");
const http = require("node:http");
const os = require("node:os");
const path = require("node:path");
const { serve } = require("../../web/serve.js");

// top/site is served. Beside it lie files a request must never reach: one in
// the folder above, an index page there, and a sibling folder whose name
// begins with the site's own.
function makeTree() {
  const top = fs.mkdtempSync(path.join(os.tmpdir(), "qiro-serve-"));
  const files = {
    "site/index.html": "the page\n",
    "site/sub/page.txt": "a page below\n",
    "secret.txt": "OUTSIDE: beside the site\n",
    "index.html": "OUTSIDE: the index above the site\n",
    "site-private/file.txt": "OUTSIDE: a sibling named like the site\n",
  };
  for (const [name, text] of Object.entries(files)) {
    fs.mkdirSync(path.dirname(path.join(top, name)), { recursive: true });
    fs.writeFileSync(path.join(top, name), text);
  }
  return top;
}

// One request with the target sent exactly as written, on its own connection.
function ask(port, method, target) {
  return new Promise((resolve, reject) => {
    const request = http.request({ host: "127.0.0.1", port, method, path: target, agent: false }, (response) => {
      const chunks = [];
      response.on("data", (chunk) => chunks.push(chunk));
      response.on("end", () =>
        resolve({ status: response.statusCode, headers: response.headers, body: Buffer.concat(chunks).toString() }),
      );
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
