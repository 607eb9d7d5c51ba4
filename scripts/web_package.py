#!/usr/bin/python3
"""Packs the linked browser program into the folder a web server serves, like a web game:

  - at the top, unhashed: index.html (the page), manifest.webmanifest, sw.js (the service
    worker that keeps the game for offline play) and the icons;
  - every other file named by its content, <stem>.<10 hex>.<ext> (dogrun.1a2b3c4d5e.wasm), so
    a phone never mixes an old .data with a new .js and the files can be cached for good;
  - beside every file over 1 KB its .gz and .br, for servers that send them as they are
    (scripts/web_serve.py);
  - files of earlier builds (superseded hashed names, their .gz and .br) deleted.

    /usr/bin/python3 scripts/web_package.py --linked DIR --page app/web --out build/web \
        [--stem dogrun] [--stamp FILE]

--linked holds emscripten's <stem>.js, .wasm and .data; --page the page's sources
(index.html, sw.js, manifest.webmanifest), whose @FILES@, @PRECACHE@ and @VERSION@ are filled
in here. The wasm also goes through binaryen's wasm-opt once more (not with --no-wasm-opt).
Needs the brotli program.
"""

import argparse
import gzip
import hashlib
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import web_icons  # noqa: E402

COMPRESS_ABOVE = 1024  # bytes; smaller files go as they are
HASH_LENGTH = 10
TOP_LEVEL = ("index.html", "manifest.webmanifest", "sw.js")


def hashed_name(stem, ext, data):
    return f"{stem}.{hashlib.sha256(data).hexdigest()[:HASH_LENGTH]}.{ext}"


def hashed_pattern(stem):
    return re.compile(re.escape(stem) + r"\.[0-9a-f]{8,}\.[A-Za-z0-9]+(\.gz|\.br)?$")


def optimise_wasm(data):
    """Another binaryen -Oz pass, to a fixed point, with the features the program uses."""
    if not shutil.which("wasm-opt"):
        print("web package: no wasm-opt on PATH; the wasm goes as emscripten wrote it", file=sys.stderr)
        return data
    with tempfile.TemporaryDirectory() as tmp:
        source, target = os.path.join(tmp, "in.wasm"), os.path.join(tmp, "out.wasm")
        with open(source, "wb") as f:
            f.write(data)
        subprocess.run(["wasm-opt", source, "-Oz", "--converge", "--mvp-features",
                        "--enable-exception-handling", "--enable-mutable-globals",
                        "-o", target], check=True)
        with open(target, "rb") as f:
            return f.read()


def brotli(data):
    return subprocess.run(["brotli", "-q", "11", "-c"], input=data, stdout=subprocess.PIPE,
                          check=True).stdout


def write_if_changed(path, data):
    try:
        with open(path, "rb") as f:
            if f.read() == data:
                return
    except FileNotFoundError:
        pass
    tmp = path + ".tmp"
    with open(tmp, "wb") as f:
        f.write(data)
    os.replace(tmp, path)


def publish(out, name, data):
    """Writes one file of the site with its .gz and .br (over 1 KB); returns the names."""
    write_if_changed(os.path.join(out, name), data)
    names = [name]
    if len(data) > COMPRESS_ABOVE:
        gz_path = os.path.join(out, name + ".gz")
        br_path = os.path.join(out, name + ".br")
        # Written again only when the file changed: brotli at its best is slow.
        fresh = all(os.path.exists(p) and os.path.getmtime(p) >= os.path.getmtime(os.path.join(out, name))
                    for p in (gz_path, br_path))
        if not fresh:
            write_if_changed(gz_path, gzip.compress(data, compresslevel=9, mtime=0))
            write_if_changed(br_path, brotli(data))
        names += [name + ".gz", name + ".br"]
    return names


def fill(template, values):
    for key, value in values.items():
        marker = "@" + key + "@"
        if marker not in template:
            raise SystemExit(f"web package: the page has no {marker}")
        template = template.replace(marker, value)
    return template


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--linked", required=True)
    parser.add_argument("--page", required=True)
    parser.add_argument("--out", required=True)
    parser.add_argument("--stem", default="dogrun")
    parser.add_argument("--stamp")
    parser.add_argument("--no-wasm-opt", action="store_true",
                        help="leave the wasm as emscripten wrote it (a debug build)")
    args = parser.parse_args()
    out = os.path.abspath(args.out)
    os.makedirs(out, exist_ok=True)

    def read(folder, name):
        with open(os.path.join(folder, name), "rb") as f:
            return f.read()

    program = {ext: read(args.linked, f"{args.stem}.{ext}") for ext in ("js", "wasm", "data")}
    if not args.no_wasm_opt:
        program["wasm"] = optimise_wasm(program["wasm"])

    kept = []
    files = {}
    for ext, data in program.items():
        name = hashed_name(args.stem, ext, data)
        kept += publish(out, name, data)
        files[ext] = {"url": name, "size": len(data)}

    icons = web_icons.icons()
    for name, data in icons.items():
        kept += publish(out, name, data)
    manifest = read(args.page, "manifest.webmanifest")
    json.loads(manifest)  # a broken manifest fails the build, not the install
    kept += publish(out, "manifest.webmanifest", manifest)

    page = fill(read(args.page, "index.html").decode("utf-8"),
                {"FILES": json.dumps(files, sort_keys=True)}).encode("utf-8")
    # The worker keeps the page, the manifest, the icons and the program; its version follows
    # every byte of them, so any change installs a new one.
    precache = ["./", "manifest.webmanifest"] + sorted(icons) + [files[e]["url"] for e in ("js", "wasm", "data")]
    digest = hashlib.sha256(page + manifest + b"".join(icons[n] for n in sorted(icons)))
    version = digest.hexdigest()[:HASH_LENGTH]
    worker = fill(read(args.page, "sw.js").decode("utf-8"),
                  {"PRECACHE": json.dumps(precache), "VERSION": version}).encode("utf-8")
    kept += publish(out, "sw.js", worker)
    kept += publish(out, "index.html", page)  # last: it names the files above

    # What earlier builds left: superseded hashed files, the unhashed program of old builds,
    # compressed copies of files no longer there. Anything else is not ours to delete.
    ours = hashed_pattern(args.stem)
    legacy = {f"{args.stem}.{ext}" for ext in ("js", "wasm", "data")}
    kept_set = set(kept)
    for name in sorted(os.listdir(out)):
        path = os.path.join(out, name)
        if name in kept_set or not os.path.isfile(path):
            continue
        base = name[:-3] if name.endswith((".gz", ".br")) else name
        if ours.match(name) or name in legacy or base in legacy or base in kept_set or name.endswith(".tmp"):
            os.remove(path)
        else:
            print(f"web package: {name} in {out} is not the build's; left as it is", file=sys.stderr)

    total = sum(len(d) for d in program.values())
    print(f"web package: {out}: {files['js']['url']}, {files['wasm']['url']}, {files['data']['url']} "
          f"({total / 1024:.0f} KB before compression), service worker {version}")
    if args.stamp:
        with open(args.stamp, "w") as f:
            f.write(version + "\n")
    return 0


if __name__ == "__main__":
    sys.exit(main())
