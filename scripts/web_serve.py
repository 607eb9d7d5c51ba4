#!/usr/bin/env python3
"""Serves the browser build (build/web) on 127.0.0.1 as a real host would: the .br or .gz
beside a file goes out with its Content-Encoding when the browser takes it (the smallest
one it takes), files named by their content (<stem>.<8+ hex>.<ext>) are cached for a year
as immutable, everything else (the page, the manifest, the service worker, the icons) is
revalidated on every use through its ETag. Only regular files inside the folder are served:
no listings, no dot files, no way out through '..', encoded slashes or links.

    python3 scripts/web_serve.py [--dir build/web] [--port 8000] [--quiet]

--port 0 picks a free port; the first line printed names the address either way.
"""

import argparse
import hashlib
import http.server
import os
import re
import sys
import urllib.parse

TYPES = {
    ".html": "text/html; charset=utf-8",
    ".js": "text/javascript; charset=utf-8",
    ".mjs": "text/javascript; charset=utf-8",
    ".wasm": "application/wasm",
    ".data": "application/octet-stream",
    ".webmanifest": "application/manifest+json",
    ".json": "application/json",
    ".png": "image/png",
    ".svg": "image/svg+xml",
    ".ico": "image/x-icon",
    ".txt": "text/plain; charset=utf-8",
}
HASHED = re.compile(r"^[A-Za-z0-9_-]+\.[0-9a-f]{8,}\.[A-Za-z0-9]+$")
ENCODINGS = (("br", ".br"), ("gzip", ".gz"))
IMMUTABLE = "public, max-age=31536000, immutable"
REVALIDATE = "no-cache"


def accepted_encodings(header):
    """The content codings an Accept-Encoding header allows ('identity' always, unless
    refused outright)."""
    allowed = {"identity"}
    star = None
    explicit = {}
    for part in (header or "").split(","):
        fields = part.strip().split(";")
        coding = fields[0].strip().lower()
        if not coding:
            continue
        q = 1.0
        for param in fields[1:]:
            name, _, value = param.strip().partition("=")
            if name.strip().lower() == "q":
                try:
                    q = float(value)
                except ValueError:
                    q = 0.0
        if coding == "*":
            star = q
        else:
            explicit[coding] = q
    for coding in ("br", "gzip"):
        q = explicit.get(coding, star)
        if q is not None and q > 0:
            allowed.add(coding)
    if explicit.get("identity", star if star is not None else 1.0) <= 0:
        allowed.discard("identity")
    return allowed


def resolve(root, url_path):
    """The file a request path names inside root, or None: only plain names of regular
    files, never above root."""
    path = urllib.parse.unquote(url_path.split("?", 1)[0].split("#", 1)[0], errors="strict")
    if "\0" in path or "\\" in path or not path.startswith("/"):
        return None
    parts = [p for p in path.split("/") if p]
    if any(p in (".", "..") or p.startswith(".") for p in parts):
        return None
    if not parts:
        parts = ["index.html"]
    candidate = os.path.realpath(os.path.join(root, *parts))
    if not candidate.startswith(root + os.sep) or not os.path.isfile(candidate):
        return None
    return candidate


class Handler(http.server.BaseHTTPRequestHandler):
    root = "."
    quiet = False
    server_version = "DogRunServe"
    sys_version = ""
    protocol_version = "HTTP/1.1"
    _etags = {}

    def version_string(self):
        return self.server_version

    def log_message(self, format, *args):  # noqa: A002 (the base class's name)
        if not self.quiet:
            sys.stderr.write("serve: %s %s\n" % (self.address_string(), format % args))

    def do_GET(self):
        self.respond(body=True)

    def do_HEAD(self):
        self.respond(body=False)

    def etag(self, path):
        stat = os.stat(path)
        key = (path, stat.st_mtime_ns, stat.st_size)
        tag = self._etags.get(key)
        if tag is None:
            with open(path, "rb") as f:
                tag = '"' + hashlib.sha256(f.read()).hexdigest()[:20] + '"'
            self._etags[key] = tag
        return tag

    def fail(self, code):
        self.send_response(code)
        self.send_header("Content-Length", "0")
        self.send_header("Cache-Control", "no-store")
        self.end_headers()

    def respond(self, body):
        try:
            path = resolve(self.root, self.path)
        except UnicodeDecodeError:
            path = None
        if path is None:
            self.fail(404)
            return
        name = os.path.basename(path)
        allowed = accepted_encodings(self.headers.get("Accept-Encoding"))
        variants = [(None, path)] + [(coding, path + suffix) for coding, suffix in ENCODINGS
                                     if os.path.isfile(path + suffix)]
        has_variants = len(variants) > 1
        usable = [(os.path.getsize(p), coding, p) for coding, p in variants
                  if (coding or "identity") in allowed]
        if not usable:
            self.fail(406)
            return
        size, coding, chosen = min(usable, key=lambda v: v[0])
        tag = self.etag(chosen)
        cache = IMMUTABLE if HASHED.match(name) else REVALIDATE
        extension = os.path.splitext(name)[1].lower()

        def headers(status):
            self.send_response(status)
            self.send_header("Content-Type", TYPES.get(extension, "application/octet-stream"))
            self.send_header("Cache-Control", cache)
            self.send_header("ETag", tag)
            self.send_header("X-Content-Type-Options", "nosniff")
            if has_variants:
                self.send_header("Vary", "Accept-Encoding")
            if coding:
                self.send_header("Content-Encoding", coding)

        match = self.headers.get("If-None-Match")
        if match and (match.strip() == "*" or tag in [m.strip() for m in match.split(",")]):
            headers(304)
            self.end_headers()
            return
        headers(200)
        self.send_header("Content-Length", str(size))
        self.end_headers()
        if body:
            with open(chosen, "rb") as f:
                while True:
                    chunk = f.read(65536)
                    if not chunk:
                        break
                    self.wfile.write(chunk)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--dir", default="build/web")
    parser.add_argument("--port", type=int, default=8000)
    parser.add_argument("--quiet", action="store_true", help="no line per request")
    args = parser.parse_args()
    root = os.path.realpath(args.dir)
    if not os.path.isfile(os.path.join(root, "index.html")):
        print(f"serve: no index.html in {root} (make web first)", file=sys.stderr)
        return 2
    Handler.root = root
    Handler.quiet = args.quiet
    server = http.server.ThreadingHTTPServer(("127.0.0.1", args.port), Handler)
    server.daemon_threads = True
    print(f"serve: Dog Run at http://127.0.0.1:{server.server_address[1]}/ (Ctrl-C stops)", flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass
    finally:
        server.server_close()
    return 0


if __name__ == "__main__":
    sys.exit(main())
