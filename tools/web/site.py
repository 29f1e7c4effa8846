#!/usr/bin/env python3
"""site.py: puts the browser build's page together in one folder.

    site.py OUT_FOLDER ASSETS_FOLDER PAGE_FOLDER GAME_JS GAME_WASM

Packs the assets into game.data ("TPAK", the index's length as 4 little-endian bytes, the JSON
index {"files": [{"path", "size"}]}, then the files), copies the page and the program beside it,
draws the home-screen icons from the game's icon, assets/icon.svg (icons.py), writes files.json (the sizes before
compression, for the page's progress bar), the service worker with this version's files and their
SHA-256 (sw.js), and a gzip copy of every file, which serve.py sends to browsers that take it.
"""
import gzip
import hashlib
import json
import os
import shutil
import struct
import sys

import icons


def pack(assets, out):
    files = []
    for root, dirs, names in os.walk(assets):
        dirs.sort()
        for name in sorted(names):
            full = os.path.join(root, name)
            rel = os.path.relpath(full, assets).replace(os.sep, "/")
            files.append((rel, full))
    index = {"files": [{"path": rel, "size": os.path.getsize(full)} for rel, full in files]}
    head = json.dumps(index, separators=(",", ":")).encode()
    with open(out, "wb") as f:
        f.write(b"TPAK" + struct.pack("<I", len(head)) + head)
        for _, full in files:
            with open(full, "rb") as src:
                f.write(src.read())


def write_service_worker(out):
    """Fills sw.js (copied from the page) with this version: every file the page needs and its
    SHA-256, and a version name made from them, so that any change makes a new version."""
    files = {}
    for name in sorted(os.listdir(out)):
        if name.endswith((".gz", ".tmp")) or name == "sw.js" or not os.path.isfile(os.path.join(out, name)):
            continue
        with open(os.path.join(out, name), "rb") as f:
            files[name] = hashlib.sha256(f.read()).hexdigest()
    version = hashlib.sha256(json.dumps(files, sort_keys=True).encode()).hexdigest()[:16]
    path = os.path.join(out, "sw.js")
    with open(path, encoding="utf-8") as f:
        text = f.read()
    if "__SITE__" not in text:
        raise SystemExit("site.py: sw.js has no place for the version")
    site = json.dumps({"version": version, "files": files}, indent=1, sort_keys=True)
    with open(path + ".tmp", "w", encoding="utf-8") as f:
        f.write(text.replace("__SITE__", site))
    os.replace(path + ".tmp", path)


def main():
    out, assets, page, game_js, game_wasm = sys.argv[1:6]
    os.makedirs(out, exist_ok=True)
    pack(assets, os.path.join(out, "game.data.tmp"))
    os.replace(os.path.join(out, "game.data.tmp"), os.path.join(out, "game.data"))
    for name in sorted(os.listdir(page)):
        shutil.copyfile(os.path.join(page, name), os.path.join(out, name))
    shutil.copyfile(game_js, os.path.join(out, "game.js"))
    shutil.copyfile(game_wasm, os.path.join(out, "game.wasm"))
    sizes = {n: os.path.getsize(os.path.join(out, n)) for n in ("game.wasm", "game.data", "game.js")}
    with open(os.path.join(out, "files.json"), "w") as f:
        json.dump(sizes, f)
    icons.main_into(os.path.join(assets, "icon.svg"), out)
    write_service_worker(out)
    for name in sorted(os.listdir(out)):
        if name.endswith(".gz") or name.endswith(".png"):
            continue
        with open(os.path.join(out, name), "rb") as src:
            data = src.read()
        with open(os.path.join(out, name + ".gz"), "wb") as dst:
            dst.write(gzip.compress(data, 9, mtime=0))


if __name__ == "__main__":
    main()
