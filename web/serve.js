// A static web server for the built page, bound to the loopback address only:
//   node web/serve.js FOLDER [PORT]
// Prints the address once it listens; stopped with Ctrl+C. Port 0 picks a
// free port. Answers GET and HEAD only (405 otherwise); a path that does not
// decode (a bad % escape, a NUL) gets 400, and one outside the folder 404.
// Text and WebAssembly go out compressed (brotli or gzip) to a browser that
// accepts it.
"use strict";
const http = require("http");
const fs = require("fs");
const path = require("path");
const zlib = require("zlib");

const TYPES = {
  ".html": "text/html; charset=utf-8",
  ".css": "text/css; charset=utf-8",
  ".js": "text/javascript; charset=utf-8",
  ".wasm": "application/wasm",
  ".data": "application/octet-stream",
  ".png": "image/png",
  ".webmanifest": "application/manifest+json",
  ".json": "application/json",
  ".svg": "image/svg+xml",
  ".txt": "text/plain; charset=utf-8",
};

// Types worth compressing: text and WebAssembly (pictures are compressed
// already).
const COMPRESSED = new Set([".html", ".css", ".js", ".wasm", ".webmanifest", ".json", ".svg", ".txt"]);

// The encoding to send, from the request's Accept-Encoding: brotli, else
// gzip, else none. "q=0" refuses an encoding.
function chooseEncoding(accept) {
  const offered = new Map();
  for (const part of String(accept || "").split(",")) {
    const [name, ...params] = part.trim().toLowerCase().split(";");
    const q = params.map((p) => p.trim()).find((p) => p.startsWith("q="));
    offered.set(name.trim(), q ? Number(q.slice(2)) : 1);
  }
  const accepted = (name) => (offered.has(name) ? offered.get(name) > 0 : offered.has("*") && offered.get("*") > 0);
  if (accepted("br")) return "br";
  if (accepted("gzip")) return "gzip";
  return "";
}

function compress(encoding, body, done) {
  if (encoding === "br") {
    zlib.brotliCompress(body, { params: { [zlib.constants.BROTLI_PARAM_QUALITY]: 5 } }, done);
  } else {
    zlib.gzip(body, done);
  }
}

function serve(root, port, host = "127.0.0.1") {
  root = path.resolve(root);
  const server = http.createServer((request, response) => {
    if (request.method !== "GET" && request.method !== "HEAD") {
      response.writeHead(405, { Allow: "GET, HEAD" }).end();
      return;
    }
    let name;
    try {
      name = decodeURIComponent(new URL(request.url, "http://localhost").pathname);
    } catch {
      response.writeHead(400).end();  // a bad % escape or one that is not UTF-8
      return;
    }
    // No file name holds a NUL, and the file functions throw on one.
    if (name.includes("\0")) {
      response.writeHead(400).end();
      return;
    }
    if (name.endsWith("/")) name += "index.html";
    const file = path.join(root, path.normalize(name));
    // A ".." left after decoding (sent as "..%2F" and the like) names nothing
    // here, even where it would stay inside the folder.
    if (name.split("/").includes("..") || !file.startsWith(root + path.sep)) {
      response.writeHead(404).end();
      return;
    }
    fs.readFile(file, (error, body) => {
      if (error) {
        response.writeHead(404, { "Content-Type": "text/plain" }).end("not found\n");
        return;
      }
      const extension = path.extname(file);
      const headers = {
        "Content-Type": TYPES[extension] || "application/octet-stream",
        "Cache-Control": "no-cache",
        // A cross-origin isolated page gets the finer timer the frame
        // measurements need; the page loads nothing from elsewhere.
        "Cross-Origin-Opener-Policy": "same-origin",
        "Cross-Origin-Embedder-Policy": "require-corp",
      };
      const send = (data) => {
        headers["Content-Length"] = data.length;
        response.writeHead(200, headers);
        response.end(request.method === "HEAD" ? undefined : data);
      };
      if (!COMPRESSED.has(extension)) {
        send(body);
        return;
      }
      headers.Vary = "Accept-Encoding";
      const encoding = chooseEncoding(request.headers["accept-encoding"]);
      if (!encoding) {
        send(body);
        return;
      }
      compress(encoding, body, (failure, packed) => {
        if (failure) {
          send(body);
          return;
        }
        headers["Content-Encoding"] = encoding;
        send(packed);
      });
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
