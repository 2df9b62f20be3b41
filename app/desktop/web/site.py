#!/usr/bin/env python3
"""Finishes the web site after the link: the page, its web app manifest and icons, the sound
and model packs, the service worker and an empty settings file, then a gzip and a brotli copy of
every file.

    site.py --site build/web/site --web app/desktop/web --content content [--level-pack PATH...]

The sounds and the models are left out of the game's data package (which the first frame waits
for) and packed on their own: sounds.data with its index sounds.json ([name, start, end] a
file), and models.data with models.json, which the page fetches once the game draws and hands
to the game (nothing can sound before the player's first tap anyway, and until the models are
in, the game draws the primitive parts they stand in for).
So are the files only a level needs (the gameplay scene, its templates, the levels: the paths
given to --level-pack, relative to the content folder), packed as levels.data with its index
levels.json ([path, start, end] a file, the path relative to the content folder): the page
fetches them once the game draws, before the sounds, and the game holds a level's load until
they are in. The CJK font (cjk-subset.ttf, a file of the site put there by the build) comes
after the first frame too: the splash draws only Latin text.

The service worker caches the site under a version named by a hash of the files it serves, so
a new build installs beside the old one and takes over at the next start (see sw.js). The page
gets the uncompressed sizes of the wasm and the data, so its loading bar follows both whatever
encoding the server sends.
"""

import argparse
import gzip
import hashlib
import json
import os
import shutil
import subprocess
import sys

# Served and cached; sw.js itself is not cached by the worker.
SITE_FILES = ["index.html", "jawbreak.js", "jawbreak.wasm", "jawbreak.data", "sounds.data",
              "sounds.json", "models.data", "models.json", "manifest.webmanifest", "icon-192.png",
              "icon-512.png", "levels.data", "levels.json", "cjk-subset.ttf"]
# The packs of a content folder each, fetched after the first frame: folder -> the pack's name.
PACKS = {"sounds": "sounds", "models": "models"}
COMPRESSED = [f for f in SITE_FILES if not f.endswith(".png")] + ["sw.js", "settings.txt"]

DEFAULT_SETTINGS = """# The site's settings: one KEY = VALUE a line, read by the page at each start and passed to
# the game as its settings file (remote settings, the promotion catalogue, ad networks; see the
# README). The page reads this file from its own site only. Empty: the game's defaults.
"""


def read(path):
    with open(path, "rb") as f:
        return f.read()


def write(path, data):
    with open(path, "wb") as f:
        f.write(data)


def pack(files, site, pack_name):
    """Packs FILES ([name, path] pairs) into PACK_NAME.data, indexed by PACK_NAME.json
    ([name, start, end] a file)."""
    index, blob = [], bytearray()
    for name, path in files:
        body = read(path)
        index.append([name, len(blob), len(blob) + len(body)])
        blob += body
    write(os.path.join(site, pack_name + ".data"), bytes(blob))
    write(os.path.join(site, pack_name + ".json"), (json.dumps(index) + "\n").encode("utf-8"))


def pack_level_files(content, paths, site):
    """Packs the files only a level needs (PATHS, files or folders relative to CONTENT) as the
    levels pack, each named by its path relative to CONTENT."""
    files = []
    for rel in paths:
        path = os.path.join(content, rel)
        if os.path.isdir(path):
            files += [os.path.join(rel, n) for n in sorted(os.listdir(path))
                      if os.path.isfile(os.path.join(path, n))]
        elif os.path.isfile(path):
            files.append(rel)
        else:
            sys.exit("site.py: --level-pack names %s, which is not in %s" % (rel, content))
    pack([(rel.replace(os.sep, "/"), os.path.join(content, rel)) for rel in files], site, "levels")


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--site", required=True)
    ap.add_argument("--web", required=True, help="folder of index.html, sw.js and the manifest")
    ap.add_argument("--content", required=True, help="the game's content folder")
    ap.add_argument("--level-pack", nargs="*", default=[],
                    help="content files and folders fetched after the first frame")
    args = ap.parse_args()
    site = args.site

    for folder, name in PACKS.items():
        path = os.path.join(args.content, folder)
        pack([(n, os.path.join(path, n)) for n in sorted(os.listdir(path))
              if os.path.isfile(os.path.join(path, n))], site, name)
    pack_level_files(args.content, args.level_pack, site)
    sizes = {n: os.path.getsize(os.path.join(site, n)) for n in ("jawbreak.wasm", "jawbreak.data")}
    page = read(os.path.join(args.web, "index.html")).decode("utf-8")
    if "/*SITE_SIZES*/null" not in page:
        sys.exit("site.py: index.html lacks the /*SITE_SIZES*/null placeholder")
    write(os.path.join(site, "index.html"),
          page.replace("/*SITE_SIZES*/null", json.dumps(sizes, sort_keys=True)).encode("utf-8"))
    shutil.copyfile(os.path.join(args.web, "manifest.webmanifest"),
                    os.path.join(site, "manifest.webmanifest"))
    for px in (192, 512):
        shutil.copyfile(os.path.join(args.content, "sprites", "app_icon_%d.png" % px),
                        os.path.join(site, "icon-%d.png" % px))
    settings = os.path.join(site, "settings.txt")
    if not os.path.exists(settings):
        write(settings, DEFAULT_SETTINGS.encode("utf-8"))

    digest = hashlib.sha256()
    for name in SITE_FILES:
        digest.update(name.encode() + b"\0" + read(os.path.join(site, name)))
    version = digest.hexdigest()[:16]
    worker = read(os.path.join(args.web, "sw.js")).decode("utf-8")
    for key, value in (("__VERSION__", version), ("__FILES__", json.dumps(SITE_FILES))):
        if key not in worker:
            sys.exit("site.py: sw.js lacks %s" % key)
        worker = worker.replace(key, value)
    write(os.path.join(site, "sw.js"), worker.encode("utf-8"))

    brotli = shutil.which("brotli")
    if brotli is None:
        print("site.py: no brotli command (Debian package brotli); only gzip copies made")
    for name in COMPRESSED:
        path = os.path.join(site, name)
        body = read(path)
        # mtime 0: the same build gives the same bytes.
        write(path + ".gz", gzip.compress(body, compresslevel=9, mtime=0))
        if brotli is not None:
            subprocess.run([brotli, "-f", "-q", "11", "-o", path + ".br", path], check=True)
    print("site.py: site version %s" % version)
    return 0


if __name__ == "__main__":
    sys.exit(main())
