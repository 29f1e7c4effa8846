#!/usr/bin/env python3
"""serve.py: serves the browser build on 127.0.0.1 only.

    serve.py FOLDER [PORT] [--idle-seconds N]

Files go out with the right types (application/wasm for the program) and, to a browser that
takes gzip, as the .gz copy the build made beside each file. Nothing outside FOLDER is served:
a file and its .gz copy are both checked, links followed, to lie inside it. Every answer carries
a strong validator (the SHA-256 of the bytes sent) and a repeat request that has them gets 304
with no body. A path with a NUL byte gets 400; a client that sends nothing for N seconds (30) is
disconnected.
"""
import hashlib
import http.server
import os
import sys
import urllib.parse

TYPES = {".wasm": "application/wasm", ".js": "text/javascript", ".html": "text/html; charset=utf-8",
         ".json": "application/json", ".data": "application/octet-stream", ".png": "image/png",
         ".webmanifest": "application/manifest+json"}


def inside(root, path):
    """The real path of `path` if it is a regular file inside `root` (links followed), else None."""
    try:
        real = os.path.realpath(path)
    except (OSError, ValueError):
        return None
    if not real.startswith(root + os.sep) or not os.path.isfile(real):
        return None
    return real


class Handler(http.server.SimpleHTTPRequestHandler):
    # The socket's time-out: a client silent this long is disconnected.
    timeout = 30
    # (path, size, mtime) -> validator, so a file is hashed once while it stays the same.
    validators = {}

    def validator(self, path, f):
        st = os.fstat(f.fileno())
        key = (path, st.st_size, st.st_mtime_ns)
        tag = self.validators.get(key)
        if tag is None:
            digest = hashlib.sha256()
            for block in iter(lambda: f.read(1 << 20), b""):
                digest.update(block)
            f.seek(0)
            tag = '"' + digest.hexdigest()[:32] + '"'
            self.validators[key] = tag
        return tag

    def send_head(self):
        if "\0" in self.path or "\0" in urllib.parse.unquote(self.path):
            self.send_error(400, "Bad request")
            return None
        path = self.translate_path(self.path)
        if os.path.isdir(path):
            path = os.path.join(path, "index.html")
        root = os.path.realpath(self.directory)
        real = inside(root, path)
        if real is None:
            self.send_error(404, "Not found")
            return None
        ext = os.path.splitext(real)[1]
        gz = inside(root, real + ".gz") if "gzip" in self.headers.get("Accept-Encoding", "") else None
        f = open(gz or real, "rb")
        try:
            tag = self.validator(gz or real, f)
            size = os.fstat(f.fileno()).st_size
        except OSError:
            f.close()
            raise
        if tag in [t.strip() for t in self.headers.get("If-None-Match", "").split(",")]:
            f.close()
            self.send_response(304)
            self.send_header("ETag", tag)
            self.send_header("Cache-Control", "no-cache")
            self.send_header("Vary", "Accept-Encoding")
            self.end_headers()
            return None
        self.send_response(200)
        self.send_header("Content-Type", TYPES.get(ext, "application/octet-stream"))
        if gz:
            self.send_header("Content-Encoding", "gzip")
        self.send_header("Content-Length", str(size))
        self.send_header("ETag", tag)
        # Kept, but asked again each time: the validator makes a repeat answer nearly empty.
        self.send_header("Cache-Control", "no-cache")
        self.send_header("Vary", "Accept-Encoding")
        self.end_headers()
        return f

    def log_message(self, fmt, *args):
        pass


def main():
    args = sys.argv[1:]
    idle = 30.0
    if "--idle-seconds" in args:
        at = args.index("--idle-seconds")
        idle = float(args[at + 1])
        del args[at:at + 2]
    folder = args[0]
    port = int(args[1]) if len(args) > 1 else 8615

    class Idle(Handler):
        timeout = idle

    handler = lambda *a, **k: Idle(*a, directory=folder, **k)
    server = http.server.ThreadingHTTPServer(("127.0.0.1", port), handler)
    server.daemon_threads = True
    print(f"Serving {folder} on http://127.0.0.1:{server.server_address[1]}/", flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass


if __name__ == "__main__":
    main()
