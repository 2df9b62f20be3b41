#!/usr/bin/env python3
"""Serves the web build's site (build/web/site) the way a host should: each file's brotli or
gzip copy (made by the build) when the browser accepts it, with Content-Encoding and Vary set,
the right types (application/wasm for the game), and revalidation (no-cache) so a new build is
seen at once while unchanged files cost a 304.

    serve-web.py SITE_DIR [ADDR] [PORT]     (default 127.0.0.1 8080)
"""

import email.utils
import http.server
import os
import sys

TYPES = {".html": "text/html; charset=utf-8", ".js": "text/javascript; charset=utf-8",
         ".wasm": "application/wasm", ".data": "application/octet-stream",
         ".webmanifest": "application/manifest+json", ".png": "image/png",
         ".txt": "text/plain; charset=utf-8", ".json": "application/json"}


class SiteHandler(http.server.SimpleHTTPRequestHandler):
    def send_head(self):
        path = self.translate_path(self.path)
        if os.path.isdir(path):
            path = os.path.join(path, "index.html")
        if not os.path.isfile(path):
            self.send_error(404, "Not found")
            return None
        accepted = {e.split(";")[0].strip() for e in self.headers.get("Accept-Encoding", "").split(",")}
        encoding, served = None, path
        for enc, ext in (("br", ".br"), ("gzip", ".gz")):
            if enc in accepted and os.path.isfile(path + ext):
                encoding, served = enc, path + ext
                break
        st = os.stat(served)
        modified = email.utils.formatdate(st.st_mtime, usegmt=True)
        etag = '"%x-%x%s"' % (int(st.st_mtime), st.st_size, "-" + encoding if encoding else "")
        if self.headers.get("If-None-Match") == etag:
            self.send_response(304)
            self.send_header("ETag", etag)
            self.end_headers()
            return None
        f = open(served, "rb")
        self.send_response(200)
        self.send_header("Content-Type", TYPES.get(os.path.splitext(path)[1], "application/octet-stream"))
        if encoding:
            self.send_header("Content-Encoding", encoding)
        self.send_header("Vary", "Accept-Encoding")
        self.send_header("Content-Length", str(st.st_size))
        self.send_header("Last-Modified", modified)
        self.send_header("ETag", etag)
        self.send_header("Cache-Control", "no-cache")
        self.end_headers()
        return f


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    site = os.path.abspath(sys.argv[1])
    addr = sys.argv[2] if len(sys.argv) > 2 else "127.0.0.1"
    port = int(sys.argv[3]) if len(sys.argv) > 3 else 8080
    handler = lambda *a, **k: SiteHandler(*a, directory=site, **k)
    with http.server.ThreadingHTTPServer((addr, port), handler) as server:
        server.serve_forever()


if __name__ == "__main__":
    main()
