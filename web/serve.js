// A static web server for the built page, bound to the loopback address only:
//   node web/serve.js FOLDER [PORT]
// Prints the address once it listens; stopped with Ctrl+C. Port 0 picks a
// free port. It answers as a plain static host does, with no headers of its
// own beyond what any host sends:
// - GET and HEAD only (405 otherwise); HEAD gets exactly GET's answer
//   without the body;
// - a path that does not decode (a bad % escape, a NUL) gets 400; one that is
//   not a file inside the folder, its real location included (a symbolic
//   link that leads out of it), 404; any other failure to read a file 500,
//   or 503 while the process has too many files open, and it goes on serving;
// - every file has an ETag (from its contents) and a Last-Modified date, and
//   If-None-Match or If-Modified-Since that still hold get 304;
// - text and WebAssembly go out compressed (brotli or gzip) as the request's
//   Accept-Encoding prefers them by their q-values, made once per version of
//   the file and kept in memory; when no encoding that the file can be sent
//   in is acceptable (identity;q=0, *;q=0), 406.
"use strict";
const crypto = require("crypto");
const http = require("http");
const fs = require("fs");
const path = require("path");
const zlib = require("zlib");

const TYPES = {
  ".html": "text/html; charset=utf-8",
  ".css": "text/css; charset=utf-8",
  ".js": "text/javascript; charset=utf-8",
  ".wasm": "application/wasm",
  ".png": "image/png",
  ".webmanifest": "application/manifest+json",
  ".json": "application/json",
  ".svg": "image/svg+xml",
  ".txt": "text/plain; charset=utf-8",
};

// Types worth compressing: text and WebAssembly (pictures are compressed
// already).
const COMPRESSED = new Set([".html", ".css", ".js", ".wasm", ".webmanifest", ".json", ".svg", ".txt"]);

// The encodings this server can make, preferred in this order where the
// request gives them the same q-value.
const ENCODINGS = ["br", "gzip"];

// The request's Accept-Encoding as a map from coding to q-value.
function acceptedEncodings(header) {
  const offered = new Map();
  for (const part of String(header).split(",")) {
    const [name, ...params] = part.trim().toLowerCase().split(";").map((p) => p.trim());
    if (!name) continue;
    const q = params.find((p) => p.startsWith("q="));
    const value = q ? Number(q.slice(2)) : 1;
    offered.set(name, Number.isFinite(value) ? Math.min(Math.max(value, 0), 1) : 0);
  }
  return offered;
}

// The encoding to send among those the file can go out in ("" for the file
// as it is), or null when the request accepts none of them. A request with
// no Accept-Encoding gets the file as it is.
function chooseEncoding(header, compressible) {
  if (header === undefined) return "";
  const offered = acceptedEncodings(header);
  const star = offered.get("*");
  const weight = (name) => {
    if (offered.has(name)) return offered.get(name);
    if (star !== undefined) return star;
    // The file as it is, unless refused: last among what is acceptable.
    return name === "identity" ? Number.MIN_VALUE : 0;
  };
  let best = null;
  let bestWeight = 0;
  for (const name of [...(compressible ? ENCODINGS : []), "identity"]) {
    const q = weight(name);
    if (q > bestWeight) {
      best = name;
      bestWeight = q;
    }
  }
  return best === "identity" ? "" : best;
}

function compress(encoding, body) {
  return new Promise((resolve, reject) => {
    const done = (error, packed) => (error ? reject(error) : resolve(packed));
    if (encoding === "br") {
      zlib.brotliCompress(body, { params: { [zlib.constants.BROTLI_PARAM_QUALITY]: 5 } }, done);
    } else {
      zlib.gzip(body, done);
    }
  });
}

// An ETag list (If-None-Match) that names tag, compared weakly as the
// standard asks for GET and HEAD.
function matches(list, tag) {
  const bare = (t) => t.trim().replace(/^W\//, "");
  return list.split(",").some((t) => t.trim() === "*" || bare(t) === bare(tag));
}

const NOT_FOUND = new Set(["ENOENT", "ENOTDIR", "EISDIR", "ENAMETOOLONG"]);

function serve(root, port, host = "127.0.0.1") {
  root = path.resolve(root);
  // The folder's real location, once symbolic links are followed: every file
  // served must lie below it.
  const realRoot = fs.realpathSync(root);
  // Path -> { size, mtimeMs, ctimeMs, ino, body, etag, packed: Map(encoding -> Promise) }
  const files = new Map();

  async function load(file) {
    const real = await fs.promises.realpath(file);
    if (!real.startsWith(realRoot + path.sep)) return null;
    const stat = await fs.promises.stat(real);
    if (!stat.isFile()) return null;
    const known = files.get(file);
    // A file read before is read again once anything about it changed. The
    // change time too: a rewrite may keep the size and set the modification
    // time back (cp -p, touch -r, an unpacked archive), but every write moves
    // the change time on.
    if (known && known.size === stat.size && known.mtimeMs === stat.mtimeMs && known.ctimeMs === stat.ctimeMs &&
        known.ino === stat.ino) {
      return known;
    }
    const body = await fs.promises.readFile(real);
    const entry = {
      size: stat.size,
      mtimeMs: stat.mtimeMs,
      ctimeMs: stat.ctimeMs,
      ino: stat.ino,
      modified: new Date(Math.floor(stat.mtimeMs / 1000) * 1000),
      body,
      etag: crypto.createHash("sha256").update(body).digest("base64url").slice(0, 27),
      packed: new Map(),
    };
    files.set(file, entry);
    return entry;
  }

  async function answer(request, response) {
    const end = (status, headers = {}, text = "") => {
      if (text) {
        headers["Content-Type"] = "text/plain; charset=utf-8";
        headers["Content-Length"] = Buffer.byteLength(text);
      }
      response.writeHead(status, { "X-Content-Type-Options": "nosniff", ...headers });
      response.end(request.method === "HEAD" ? undefined : text);
    };
    if (request.method !== "GET" && request.method !== "HEAD") return end(405, { Allow: "GET, HEAD" });
    let name;
    try {
      name = decodeURIComponent(new URL(request.url, "http://localhost").pathname);
    } catch {
      return end(400, {}, "bad request\n");  // a bad % escape or one that is not UTF-8
    }
    // No file name holds a NUL, and the file functions throw on one.
    if (name.includes("\0")) return end(400, {}, "bad request\n");
    if (name.endsWith("/")) name += "index.html";
    const file = path.join(root, path.normalize(name));
    // A ".." left after decoding (sent as "..%2F" and the like) names nothing
    // here, even where it would stay inside the folder.
    if (name.split("/").includes("..") || !file.startsWith(root + path.sep)) return end(404, {}, "not found\n");

    let entry;
    try {
      entry = await load(file);
    } catch (error) {
      if (NOT_FOUND.has(error.code)) return end(404, {}, "not found\n");
      const busy = error.code === "EMFILE" || error.code === "ENFILE";
      console.error(`serve.js: ${name}: ${error.message}`);
      return end(busy ? 503 : 500, busy ? { "Retry-After": "1" } : {}, busy ? "busy\n" : "server error\n");
    }
    if (!entry) return end(404, {}, "not found\n");

    const extension = path.extname(file);
    const compressible = COMPRESSED.has(extension);
    const headers = { "Cache-Control": "no-cache" };
    if (compressible) headers.Vary = "Accept-Encoding";
    const encoding = chooseEncoding(request.headers["accept-encoding"], compressible);
    if (encoding === null) return end(406, headers, "no acceptable encoding\n");
    // Each encoding is its own representation, with its own tag.
    headers.ETag = `"${entry.etag}${encoding ? "-" + encoding : ""}"`;
    headers["Last-Modified"] = entry.modified.toUTCString();
    const ifNoneMatch = request.headers["if-none-match"];
    const ifModifiedSince = Date.parse(request.headers["if-modified-since"] || "");
    if (ifNoneMatch !== undefined ? matches(ifNoneMatch, headers.ETag)
                                  : !Number.isNaN(ifModifiedSince) && entry.modified.getTime() <= ifModifiedSince) {
      return end(304, headers);
    }
    let body = entry.body;
    if (encoding) {
      if (!entry.packed.has(encoding)) {
        const packed = compress(encoding, entry.body);
        packed.catch(() => entry.packed.delete(encoding));  // tried again next time
        entry.packed.set(encoding, packed);
      }
      body = await entry.packed.get(encoding);
      headers["Content-Encoding"] = encoding;
    }
    headers["Content-Type"] = TYPES[extension] || "application/octet-stream";
    headers["Content-Length"] = body.length;
    response.writeHead(200, { "X-Content-Type-Options": "nosniff", ...headers });
    response.end(request.method === "HEAD" ? undefined : body);
  }

  const server = http.createServer((request, response) => {
    answer(request, response).catch((error) => {
      console.error(`serve.js: ${request.url}: ${error.stack || error}`);
      if (!response.headersSent) {
        response.writeHead(500, { "Content-Type": "text/plain; charset=utf-8", "X-Content-Type-Options": "nosniff" });
      }
      response.end();
    });
  });
  return new Promise((resolve, reject) => {
    server.once("error", reject);
    server.listen(port, host, () => resolve(server));
  });
}

module.exports = { serve };

if (require.main === module) {
  const [folder, port = "8000"] = process.argv.slice(2);
  if (!folder) {
    console.error("usage: node serve.js FOLDER [PORT]");
    process.exit(64);
  }
  serve(folder, Number(port)).then(
    (server) => {
      console.log(`Serving ${folder} on http://127.0.0.1:${server.address().port}/ (Ctrl+C stops)`);
    },
    (error) => {
      console.error(`serve.js: ${error.message}`);
      process.exit(1);
    },
  );
}
