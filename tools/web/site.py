#!/usr/bin/env python3
"""site.py: puts the browser build's page together in one folder.

    site.py OUT_FOLDER ASSETS_FOLDER PAGE_FOLDER GAME_JS GAME_WASM

Packs the assets into game.data ("TPAK", the index's length as 4 little-endian bytes, the JSON
index {"files": [{"path", "size"}]}, then the files), copies the page and the program beside it,
writes files.json (the sizes before compression, for the page's progress bar) and a gzip copy of
every file, which serve.py sends to browsers that take it.
"""
import gzip
import json
import os
import shutil
import struct
import sys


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
    for name in sorted(os.listdir(out)):
        if name.endswith(".gz"):
            continue
        with open(os.path.join(out, name), "rb") as src:
            data = src.read()
        with open(os.path.join(out, name + ".gz"), "wb") as dst:
            dst.write(gzip.compress(data, 9, mtime=0))


if __name__ == "__main__":
    main()
