// The browser build's own steps, on small fixtures: the font subset of the packed content
// (scripts/web_content.py) and the packing of the site (scripts/web_package.py).
//
//   node --test tests/web/build.test.mjs      (Debian's python3 with fonttools, brotli)

import { test } from "node:test";
import assert from "node:assert/strict";
import { spawnSync } from "node:child_process";
import { createHash } from "node:crypto";
import { copyFile, mkdir, mkdtemp, readFile, readdir, rm, writeFile } from "node:fs/promises";
import { tmpdir } from "node:os";
import { dirname, join } from "node:path";
import { fileURLToPath } from "node:url";

const root = join(dirname(fileURLToPath(import.meta.url)), "..", "..");
const python = "/usr/bin/python3";  // Debian's, with fonttools

function run(script, args) {
  const r = spawnSync(python, [join(root, "scripts", script), ...args], { encoding: "utf8" });
  return { status: r.status, out: r.stdout, err: r.stderr };
}

// The code points a font maps.
function cmap(font) {
  const r = spawnSync(python, ["-c", "import sys, json; from fontTools.ttLib import TTFont; " +
                               "print(json.dumps(sorted(TTFont(sys.argv[1]).getBestCmap())))", font],
                      { encoding: "utf8" });
  assert.equal(r.status, 0, r.stderr);
  return new Set(JSON.parse(r.stdout));
}

async function fixture(t) {
  const dir = await mkdtemp(join(tmpdir(), "dogrun-build-"));
  t.after(() => rm(dir, { recursive: true, force: true }));
  return dir;
}

// A content folder with the real font and one scene of the given text.
async function content(dir, scene) {
  await mkdir(join(dir, "content", "fonts"), { recursive: true });
  await mkdir(join(dir, "content", "scenes"), { recursive: true });
  await copyFile(join(root, "content", "fonts", "DejaVuSans-Bold.ttf"), join(dir, "content", "fonts", "DejaVuSans-Bold.ttf"));
  await writeFile(join(dir, "content", "scenes", "a.json"), scene);
  await mkdir(join(dir, "code"), { recursive: true });
  await writeFile(join(dir, "code", "hud.cpp"),
                  '// ♥ in a comment is never shown\nconst char* kTimes = "×";\nauto raw = R"(✓)";\n');
}

test("the web content's fonts keep printable ASCII and what the content and code show", async (t) => {
  const dir = await fixture(t);
  await content(dir, '// ± only in a comment\n{"text": "◀ go", "other": "\\u2715", "label": "Level 3"}\n');
  const r = run("web_content.py", ["--content", join(dir, "content"), "--out", join(dir, "out"),
                                   "--sources", join(dir, "code")]);
  assert.equal(r.status, 0, r.err);
  const have = cmap(join(dir, "out", "fonts", "DejaVuSans-Bold.ttf"));
  for (let cp = 0x20; cp < 0x7f; ++cp) assert.ok(have.has(cp), `U+${cp.toString(16)}`);
  for (const ch of "◀✕×✓") assert.ok(have.has(ch.codePointAt(0)), `${ch} is kept`);
  for (const ch of "±♥é") assert.ok(!have.has(ch.codePointAt(0)), `${ch} is not shown, so not kept`);
  const full = await readFile(join(root, "content", "fonts", "DejaVuSans-Bold.ttf"));
  const cut = await readFile(join(dir, "out", "fonts", "DejaVuSans-Bold.ttf"));
  assert.ok(cut.length * 10 < full.length, `the subset is small: ${cut.length} of ${full.length} bytes`);
  assert.equal(await readFile(join(dir, "out", "scenes", "a.json"), "utf8"),
               await readFile(join(dir, "content", "scenes", "a.json"), "utf8"), "other files as they are");
});

test("a character no font has fails the step, naming it and the files that show it", async (t) => {
  const dir = await fixture(t);
  for (const text of ['"🐶 run"', '"\\ud83d\\udc36"']) {
    await content(dir, `{"text": ${text}}\n`);
    const r = run("web_content.py", ["--content", join(dir, "content"), "--out", join(dir, "out")]);
    assert.equal(r.status, 1, `${text}: ${r.out}`);
    assert.match(r.err, /content\/fonts\/DejaVuSans-Bold\.ttf has no glyph for U\+1F436 '🐶', used in content\/scenes\/a\.json/);
    await assert.rejects(readdir(join(dir, "out")), "no packed content is left behind");
  }
});

test("the site is named by content, and a new build deletes what it superseded", async (t) => {
  const dir = await fixture(t);
  const linked = join(dir, "linked");
  const out = join(dir, "site");
  await mkdir(linked);
  await mkdir(out);
  const build = async (data) => {
    await writeFile(join(linked, "dogrun.js"), "var Module;".repeat(200));
    await writeFile(join(linked, "dogrun.wasm"), Buffer.from([0, 0x61, 0x73, 0x6d, 1, 0, 0, 0]));
    await writeFile(join(linked, "dogrun.data"), data);
    const r = run("web_package.py", ["--linked", linked, "--page", join(root, "app", "web"), "--out", out,
                                     "--no-wasm-opt"]);
    assert.equal(r.status, 0, r.err);
    return r;
  };
  // What an earlier build and someone else left.
  for (const name of ["dogrun.0123456789.data", "dogrun.0123456789.data.gz", "dogrun.js", "notes.txt"]) {
    await writeFile(join(out, name), "old");
  }
  const r = await build("first".repeat(500));
  assert.match(r.err, /notes\.txt .* not the build's/);
  const hashOf = (text) => createHash("sha256").update(text).digest("hex").slice(0, 10);
  const firstData = `dogrun.${hashOf("first".repeat(500))}.data`;
  let names = (await readdir(out)).sort();
  assert.deepEqual(names, [
    `dogrun.${hashOf(Buffer.from([0, 0x61, 0x73, 0x6d, 1, 0, 0, 0]))}.wasm`,
    `dogrun.${hashOf("var Module;".repeat(200))}.js`, `dogrun.${hashOf("var Module;".repeat(200))}.js.br`,
    `dogrun.${hashOf("var Module;".repeat(200))}.js.gz`,
    firstData, `${firstData}.br`, `${firstData}.gz`,
    "icon-192.png", "icon-192.png.br", "icon-192.png.gz", "icon-512.png", "icon-512.png.br", "icon-512.png.gz",
    "index.html", "index.html.br", "index.html.gz", "manifest.webmanifest", "notes.txt",
    "sw.js", "sw.js.br", "sw.js.gz",
  ].sort());
  const page = await readFile(join(out, "index.html"), "utf8");
  assert.ok(page.includes(`"url": "${firstData}"`) && !page.includes("@FILES@"), "the page names the files");
  const worker = await readFile(join(out, "sw.js"), "utf8");
  assert.ok(worker.includes(`"${firstData}"`) && !/@[A-Z]+@/.test(worker), "the worker keeps them");

  await build("second".repeat(500));
  names = await readdir(out);
  assert.ok(!names.some((n) => n.startsWith(firstData)), "the first build's data and its copies are gone");
  assert.ok(names.includes(`dogrun.${hashOf("second".repeat(500))}.data`));
  assert.notEqual(await readFile(join(out, "sw.js"), "utf8"), worker, "a new build brings a new worker");
});
