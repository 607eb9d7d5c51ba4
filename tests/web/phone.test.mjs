// The web build in a phone's browser: headless Chromium with a Pixel 7 profile (touch, portrait
// 412x839 CSS pixels at a device-pixel ratio of 2.625) plays the game from build/web, served
// on 127.0.0.1 by make serve's server (scripts/web_serve.py). Pictures of the title and the run
// go to build/web-test/.
//
//   node --test tests/web/phone.test.mjs      (scripts/web-test.sh installs playwright-core)
//
// DOGRUN_WEB_DIR and DOGRUN_CHROMIUM override where the build and the browser are. Load times
// are reported (diagnostics), not tested: bench/web/first_frame.mjs measures them.

import { test } from "node:test";
import assert from "node:assert/strict";
import { spawn } from "node:child_process";
import { createHash } from "node:crypto";
import { request as httpRequest } from "node:http";
import { readFile, readdir, mkdir, mkdtemp, rm, stat, symlink, writeFile } from "node:fs/promises";
import { tmpdir } from "node:os";
import { join, dirname } from "node:path";
import { fileURLToPath } from "node:url";
import { brotliDecompressSync, gunzipSync } from "node:zlib";
import playwright from "playwright-core";

const root = join(dirname(fileURLToPath(import.meta.url)), "..", "..");
const webDir = process.env.DOGRUN_WEB_DIR || join(root, "build", "web");
const shotDir = join(root, "build", "web-test");
const chromiumPath = process.env.DOGRUN_CHROMIUM || "/usr/bin/chromium";
const recordKey = "DogRunSave";  // GameData.fileName
const phone = playwright.devices["Pixel 7"];
// Everything a first visit downloads, as sent to a browser that takes gzip and to one that
// takes brotli (bytes).
const budget = JSON.parse(await readFile(join(dirname(fileURLToPath(import.meta.url)), "budget.json"), "utf8"));
// Slow 4G as the DevTools protocol emulates it: 1.6 Mbps down, 750 kbps up, 150 ms latency.
const slow4g = { offline: false, latency: 150, downloadThroughput: 1.6e6 / 8, uploadThroughput: 750e3 / 8 };

const topLevel = /^(index\.html|manifest\.webmanifest|sw\.js|icon-\d+\.png)$/;
const hashed = /^dogrun\.([0-9a-f]{8,})\.(js|wasm|data)$/;

// make serve's server on a free port of 127.0.0.1, serving `folder`.
function serve(folder) {
  const child = spawn("python3", [join(root, "scripts", "web_serve.py"), "--dir", folder, "--port", "0", "--quiet"],
                      { stdio: ["ignore", "pipe", "pipe"] });
  return new Promise((resolve, reject) => {
    let text = "";
    const look = (chunk) => {
      text += chunk;
      const m = /127\.0\.0\.1:(\d+)/.exec(text);
      if (m) resolve({ url: `http://127.0.0.1:${m[1]}/`, port: Number(m[1]), stop: () => child.kill() });
    };
    child.stdout.on("data", look);
    child.stderr.on("data", look);
    child.on("exit", (code) => reject(new Error(`the server exited (${code}): ${text}`)));
  });
}

// One request as written (no normalising of the path): status, headers and the body as sent.
function get(port, path, headers = {}) {
  return new Promise((resolve, reject) => {
    const req = httpRequest({ host: "127.0.0.1", port, path, headers }, (res) => {
      const parts = [];
      res.on("data", (c) => parts.push(c));
      res.on("end", () => resolve({ status: res.statusCode, headers: res.headers, body: Buffer.concat(parts) }));
    });
    req.on("error", reject);
    req.end();
  });
}

// The files of the build folder: {name: bytes}, the compressed copies apart.
async function siteFiles() {
  const names = (await readdir(webDir)).sort();
  const files = {};
  for (const name of names) files[name] = await readFile(join(webDir, name));
  return files;
}

// What goes wrong on a page: script errors, console errors, failed requests, and WebGL's
// own error reports (the release build asks GL for no errors itself; Chromium tells the
// console). `logged` gets every console line as [type, text].
function watch(page, logged = []) {
  const problems = [];
  page.on("pageerror", (e) => problems.push(`page error: ${e.message}`));
  page.on("console", (m) => {
    logged.push([m.type(), m.text()]);
    // Failed requests are reported below, with their address.
    if (m.type() === "error" && !m.text().startsWith("Failed to load resource")) {
      problems.push(`console error: ${m.text()}`);
    } else if (/GL_INVALID|WebGL: INVALID|CONTEXT_LOST/.test(m.text())) {
      problems.push(`WebGL: ${m.text()}`);
    }
  });
  page.on("response", (r) => {
    if (r.status() >= 400) problems.push(`${r.status()} for ${r.url()}`);
  });
  return problems;
}

const firstFrame = (page) => page.waitForFunction(
  () => window.dogrunPage && (window.dogrunPage.firstFrameAt !== null || window.dogrunPage.error),
  null, { timeout: 60000 }).then(() => page.evaluate(() => [window.dogrunPage.firstFrameAt, window.dogrunPage.error]));

const state = (page) => page.evaluate(() => window.dogrun.state());

// Waits until `check(state)` holds; fails with the last state seen.
async function waitForState(page, check, what, timeout = 20000) {
  const end = Date.now() + timeout;
  let last = null;
  while (Date.now() < end) {
    last = await state(page);
    if (last && check(last)) return last;
    await page.waitForTimeout(50);
  }
  assert.fail(`${what}: not within ${timeout} ms; last state ${JSON.stringify(last)}`);
}

// Waits for `frames` more frames of the game.
async function waitFrames(page, frames) {
  const from = (await state(page)).frame;
  return waitForState(page, (s) => s.frame >= from + frames, `${frames} frames`);
}

// The page's CSS position of a point of the 1080-wide logical screen (origin bottom-left).
function cssPoint(s, logicalX, logicalY, viewport) {
  const scale = viewport.width / 1080;  // the canvas fills the phone's width
  return { x: logicalX * scale, y: viewport.height - logicalY * scale };
}

test("the web build plays in a phone's browser", { timeout: 240000 }, async (t) => {
  await stat(join(webDir, "index.html"));  // `make web` first
  await mkdir(shotDir, { recursive: true });
  const server = await serve(webDir);
  const url = server.url;
  const site = await siteFiles();
  const served = Object.keys(site).filter((n) => !n.endsWith(".gz") && !n.endsWith(".br"));
  const program = {};  // "js", "wasm", "data" -> the hashed name
  for (const name of served) {
    const m = hashed.exec(name);
    if (m) program[m[2]] = name;
  }

  await t.test("the folder holds the page, manifest, worker and icons, and content-named files", () => {
    for (const name of served) {
      assert.ok(topLevel.test(name) || hashed.test(name), `${name} is neither a top-level file nor content-named`);
      const m = hashed.exec(name);
      if (m) {
        const digest = createHash("sha256").update(site[name]).digest("hex");
        assert.ok(digest.startsWith(m[1]), `${name} is named by its content (sha256 ${digest.slice(0, 12)}...)`);
      }
    }
    for (const needed of ["index.html", "manifest.webmanifest", "sw.js"]) assert.ok(site[needed], needed);
    assert.deepEqual(Object.keys(program).sort(), ["data", "js", "wasm"]);
    assert.equal(served.filter((n) => hashed.test(n)).length, 3, "superseded builds' files are gone");
    const page = site["index.html"].toString();
    for (const name of Object.values(program)) assert.ok(page.includes(`"${name}"`), `the page names ${name}`);
    const worker = site["sw.js"].toString();
    for (const name of Object.values(program)) assert.ok(worker.includes(`"${name}"`), `the worker keeps ${name}`);
    for (const name of Object.keys(site)) {
      const base = name.replace(/\.(gz|br)$/, "");
      if (base !== name) {
        assert.ok(site[base], `${name} has its file beside it`);
        const unpacked = name.endsWith(".gz") ? gunzipSync(site[name]) : brotliDecompressSync(site[name]);
        assert.ok(unpacked.equals(site[base]), `${name} unpacks to ${base}`);
      } else if (site[name].length > 1024) {
        assert.ok(site[name + ".gz"] && site[name + ".br"], `${name} (over 1 KB) has .gz and .br`);
      }
    }
  });

  // What a browser that takes `coding` downloads on a first visit: each file as the smallest
  // variant it takes.
  const sent = (coding) => served.reduce((sum, name) => {
    const options = [site[name].length, site[name + ".gz"]?.length ?? Infinity];
    if (coding === "br") options.push(site[name + ".br"]?.length ?? Infinity);
    return sum + Math.min(...options);
  }, 0);

  await t.test("a first visit downloads within the size budget", () => {
    const raw = served.reduce((sum, name) => sum + site[name].length, 0);
    t.diagnostic(`first visit: ${raw} bytes raw, ${sent("gzip")} gzip, ${sent("br")} brotli ` +
                 `(budget ${budget.gzip} gzip, ${budget.brotli} brotli)`);
    assert.ok(sent("gzip") <= budget.gzip, `gzip: ${sent("gzip")} bytes, budget ${budget.gzip}`);
    assert.ok(sent("br") <= budget.brotli, `brotli: ${sent("br")} bytes, budget ${budget.brotli}`);
  });

  await t.test("the server sends every file with its encoding and cache headers", async () => {
    // What each header takes; the server sends the smallest of those it has.
    const cases = [
      { accept: "gzip, deflate, br", takes: ["br", "gzip"] },
      { accept: "gzip", takes: ["gzip"] },
      { accept: "br;q=0, gzip;q=0.5", takes: ["gzip"] },
      { accept: "*", takes: ["br", "gzip"] },
      { accept: "", takes: [] },
      { accept: "identity", takes: [] },
    ];
    for (const name of served) {
      for (const c of cases) {
        const path = name === "index.html" ? "/" : `/${name}`;
        const r = await get(server.port, path, { "accept-encoding": c.accept });
        const what = `${path} with Accept-Encoding "${c.accept}"`;
        assert.equal(r.status, 200, what);
        const packed = site[name].length > 1024;
        let coding = null;
        let smallest = site[name].length;
        for (const taken of packed ? c.takes : []) {
          const size = site[`${name}.${taken === "br" ? "br" : "gz"}`].length;
          if (size < smallest) [coding, smallest] = [taken, size];
        }
        assert.equal(r.headers["content-encoding"], coding ?? undefined, what);
        const body = coding === "br" ? brotliDecompressSync(r.body) : coding === "gzip" ? gunzipSync(r.body) : r.body;
        assert.ok(body.equals(site[name]), `${what}: the body is the file`);
        assert.equal(r.headers["cache-control"],
                     hashed.test(name) ? "public, max-age=31536000, immutable" : "no-cache", what);
        if (packed) assert.equal(r.headers.vary, "Accept-Encoding", what);
        const type = { ".html": /^text\/html/, ".js": /^text\/javascript/, ".wasm": /^application\/wasm$/,
                       ".data": /^application\/octet-stream$/, ".png": /^image\/png$/,
                       ".webmanifest": /^application\/manifest\+json$/ }[name.slice(name.lastIndexOf("."))];
        assert.match(r.headers["content-type"], type, what);
        const again = await get(server.port, path, { "accept-encoding": c.accept, "if-none-match": r.headers.etag });
        assert.equal(again.status, 304, `${what}: its ETag revalidates`);
      }
    }
  });

  await t.test("the server serves nothing outside its folder", async () => {
    // A folder with a link out of it, beside the real one.
    const fixture = await mkdtemp(join(tmpdir(), "dogrun-serve-"));
    t.after(() => rm(fixture, { recursive: true, force: true }));
    await mkdir(join(fixture, "site"));
    await writeFile(join(fixture, "site", "index.html"), "<p>hi</p>");
    await writeFile(join(fixture, "site", ".hidden"), "no");
    await writeFile(join(fixture, "secret.txt"), "secret");
    await symlink(join(fixture, "secret.txt"), join(fixture, "site", "out.txt"));
    await mkdir(join(fixture, "site", "folder"));
    const other = await serve(join(fixture, "site"));
    t.after(() => other.stop());
    for (const path of ["/../secret.txt", "/%2e%2e/secret.txt", "/..%2fsecret.txt", "/folder/..%2f..%2fsecret.txt",
                        "/out.txt", "/.hidden", "/folder", "/folder/", "/index.html%00.png", "/%ff", "/missing",
                        "/..\\secret.txt"]) {
      const r = await get(other.port, path);
      assert.equal(r.status, 404, path);
      assert.ok(!r.body.toString().includes("secret"), path);
    }
    assert.equal((await get(other.port, "/")).body.toString(), "<p>hi</p>");
    assert.equal((await get(other.port, "/index.html?v=2")).status, 200);
  });

  const args = ["--disable-gpu", "--disable-background-networking", "--disable-component-update",
                "--disable-sync", "--no-first-run", "--use-angle=swiftshader",
                "--enable-unsafe-swiftshader"];
  if (process.getuid && process.getuid() === 0) args.push("--no-sandbox");
  const browser = await playwright.chromium.launch({ executablePath: chromiumPath, headless: true, args });
  t.after(async () => {
    await browser.close();
    server.stop();
  });
  const context = await browser.newContext({ ...phone });
  // Headless Chromium has no vibration motor: count what the game asks for instead.
  await context.addInitScript(() => {
    window.vibrations = [];
    navigator.vibrate = (pattern) => {
      window.vibrations.push(pattern);
      return true;
    };
  });
  const page = await context.newPage();
  const problems = watch(page);
  const viewport = phone.viewport;

  const network = await context.newCDPSession(page);
  await network.send("Network.enable");
  const moved = { bytes: 0, encodings: {} };
  network.on("Network.responseReceived", (e) => {
    const name = new URL(e.response.url).pathname.slice(1) || "index.html";
    const headers = Object.fromEntries(Object.entries(e.response.headers).map(([k, v]) => [k.toLowerCase(), v]));
    moved.encodings[name] = headers["content-encoding"] || "none";
  });
  network.on("Network.loadingFinished", (e) => { moved.bytes += e.encodedDataLength; });

  await t.test("the title appears", async () => {
    await page.goto(url);
    await page.waitForFunction(() => window.dogrunPage.firstFrameAt !== null || window.dogrunPage.error,
                               null, { timeout: 60000 });
    const error = await page.evaluate(() => window.dogrunPage.error);
    assert.equal(error, null, `the page reports: ${error}`);
    const firstFrame = await page.evaluate(() => window.dogrunPage.firstFrameAt);
    t.diagnostic(`navigation to the first frame: ${Math.round(firstFrame)} ms`);
    const s = await waitFrames(page, 10);
    assert.equal(s.scene, 0);
    // The backbuffer is the canvas's CSS size at the pixel ratio capped at 2.
    assert.equal(s.pixelRatio, 2);
    assert.deepEqual(s.screen, [viewport.width * 2, viewport.height * 2]);
    assert.equal(s.errors, 0, s.lastError);
    assert.equal(s.prefs, "localStorage", "the only tab keeps the record");
    await page.screenshot({ path: join(shotDir, "title.png") });
  });

  await t.test("the first visit came compressed, and the loading line counted every byte", async () => {
    for (const name of Object.values(program)) {
      assert.match(moved.encodings[name] ?? "not loaded", /^(br|gzip)$/, `${name} came compressed`);
    }
    t.diagnostic(`bytes over the network on the first visit: ${moved.bytes}`);
    assert.ok(moved.bytes <= budget.gzip, `${moved.bytes} bytes moved, budget ${budget.gzip}`);
    const counted = await page.evaluate(() => [window.dogrunPage.loaded, window.dogrunPage.total]);
    const sizes = ["js", "wasm", "data"].reduce((sum, k) => sum + site[program[k]].length, 0);
    assert.deepEqual(counted, [sizes, sizes], "the page counted the program, its wasm and its data");
  });

  await t.test("the page lets nothing scroll or zoom", async () => {
    const styles = await page.evaluate(() => [document.documentElement, document.body].map((e) => {
      const c = getComputedStyle(e);
      return [c.touchAction, c.overscrollBehaviorX, c.overscrollBehaviorY];
    }));
    assert.deepEqual(styles, [["none", "none", "none"], ["none", "none", "none"]]);
  });

  await t.test("a tap on the play button opens the game scene at level 1", async () => {
    const s = await state(page);
    const logicalHeight = 1080 * s.screen[1] / s.screen[0];
    const button = cssPoint(s, 540, 0.3 * logicalHeight, viewport);
    await page.touchscreen.tap(button.x, button.y);
    const game = await waitForState(page, (g) => g.scene === 1 && g.levelLabel !== "", "the game scene");
    assert.equal(game.levelLabel, "Level 1");
    assert.equal(game.runStarted, false, "nothing starts the run before the first press");
    await waitForState(page, (g) => g.sound, "the sound to start after the first tap");
    const record = await page.evaluate((key) => localStorage.getItem(key), recordKey);
    assert.ok(record, "the first run stores its record in localStorage");
    assert.deepEqual(JSON.parse(record).saves.find((v) => v.name === "Level").int, 1);
  });

  await t.test("the sound comes from an AudioWorklet that the game's mixer feeds", async () => {
    const first = await waitForState(page, (s) => s.soundPath === "worklet" && s.soundFrames > 0,
                                     "the worklet to ask for sound");
    // It keeps asking while it plays: a second's worth comes in about a second.
    const later = await waitForState(page, (s) => s.soundFrames >= first.soundFrames + 44100,
                                     "a second of sound");
    assert.equal(later.errors, 0, later.lastError);
  });

  const cdp = await context.newCDPSession(page);
  const touch = (type, points) => cdp.send("Input.dispatchTouchEvent", {
    type, touchPoints: points.map((p) => ({ x: p.x, y: p.y, id: 1 })),
  });

  await t.test("a touch press starts the run and a drag steers the dog", async (st) => {
    const start = { x: viewport.width / 2, y: viewport.height * 0.7 };
    await touch("touchStart", [start]);
    const running = await waitForState(page, (s) => s.runStarted, "the run to start");
    if (!running.hasPlayer) {
      await touch("touchEnd", []);
      st.skip("the game scene has no Player/BackRig yet: the steering part waits for the dog");
      return;
    }
    // Game time runs with the real clock (a busy machine's frames last up to 1/3 s), so the
    // drag follows the press at once, before the dog can run into anything.
    const ready = running;
    const before = ready.backRigX;
    let after = ready;
    for (let i = 1; i <= 12; ++i) {
      await touch("touchMove", [{ x: start.x + i * 10, y: start.y }]);
      const s = await state(page);
      if (s.backRigX > after.backRigX || !s.hasPlayer) after = s;
      if (!s.hasPlayer) break;
    }
    const settled = await waitFrames(page, 2);  // the last moves reach the rig
    if (settled.backRigX > after.backRigX) after = settled;
    await page.screenshot({ path: join(shotDir, "run.png") });
    await touch("touchEnd", []);
    assert.ok(Math.abs(after.backRigX - before) > 0.5,
              `the back rig moves sideways: x ${before} -> ${after.backRigX}; before ` +
              `${JSON.stringify(ready)}, after ${JSON.stringify(after)}`);
    assert.ok(after.backRigX > before, "a drag to the right steers to the right (+x)");
    assert.equal(after.errors, 0, `the game logged ${after.errors} errors, the last: ${after.lastError}`);
  });

  await t.test("a hit vibrates the phone, a pick-up lightly, other sounds not at all", async () => {
    const played = await page.evaluate(() => {
      window.vibrations.length = 0;
      return [window.dogrun.playSound("petting"), window.vibrations.slice(),
              window.dogrun.playSound("pickup"), window.vibrations.slice(),
              window.dogrun.playSound("hit"), window.vibrations.slice()];
    });
    assert.deepEqual(played, [true, [], true, [12], true, [12, 40]]);
  });

  await t.test("the WebGL context lost mid-run: the game waits with a notice, then draws again", async () => {
    const before = await waitFrames(page, 2);
    const lookAways = before.lookAways;
    const shown = () => page.evaluate(() => getComputedStyle(document.getElementById("picture")).display);
    assert.equal(await shown(), "none");
    await page.evaluate(() => {
      window.loseContext = document.getElementById("canvas").getContext("webgl2").getExtension("WEBGL_lose_context");
      window.loseContext.loseContext();
    });
    const lost = await waitForState(page, (s) => s.contextLost, "the game to see the context go");
    assert.equal(lost.lookAways, lookAways + 1, "a lost context counts as looking away (the pause)");
    // The notice comes with the next animation frame the page gets, which may follow the state.
    await page.waitForFunction(() => getComputedStyle(document.getElementById("picture")).display === "flex",
                               null, { timeout: 5000 }).catch(() => {});
    assert.equal(await shown(), "flex", "the page says the picture is gone");
    // The world waits: no frame is stepped (and nothing calls GL) while the context is gone.
    await page.waitForTimeout(300);
    assert.equal((await state(page)).frame, lost.frame);
    await page.evaluate(() => window.loseContext.restoreContext());
    const back = await waitForState(page, (s) => !s.contextLost && s.rebuilds === 1 && s.frame >= lost.frame + 5,
                                    "the game to draw again");
    assert.ok(back.drawCalls > 0, `the rebuilt renderer draws: ${JSON.stringify(back)}`);
    await page.waitForFunction(() => getComputedStyle(document.getElementById("picture")).display === "none",
                               null, { timeout: 5000 }).catch(() => {});
    assert.equal(await shown(), "none");
    assert.equal(back.errors, 0, back.lastError);
    // Chromium tells the console that the context went, once, for the test's own call; any
    // other report of a lost context would be the game calling GL while it was gone, and a
    // WebGL error after it one of the old context's objects still in use.
    const reports = problems.filter((p) => /CONTEXT_LOST/.test(p));
    assert.ok(reports.every((p) => /loseContext/.test(p)), JSON.stringify(reports));
    problems.splice(0, problems.length, ...problems.filter((p) => !/CONTEXT_LOST/.test(p)));
    assert.deepEqual(problems.filter((p) => /WebGL|GL_INVALID/.test(p)), []);
  });

  await t.test("the page hidden and shown: the game waits and hears that the player looked away", async () => {
    const before = await waitFrames(page, 2);
    // Headless Chromium keeps every page visible: the page is told it is hidden as a browser
    // tells it, through document.hidden and a visibilitychange event.
    const setHidden = (hidden) => page.evaluate((h) => {
      Object.defineProperty(document, "hidden", { value: h, configurable: true });
      Object.defineProperty(document, "visibilityState", { value: h ? "hidden" : "visible", configurable: true });
      document.dispatchEvent(new Event("visibilitychange"));
    }, hidden);
    await setHidden(true);
    const hidden = await state(page);
    assert.equal(hidden.lookAways, before.lookAways + 1);
    await page.waitForTimeout(300);
    assert.equal((await state(page)).frame, hidden.frame, "no frame while hidden");
    await setHidden(false);
    const shown = await waitFrames(page, 3);
    assert.equal(shown.lookAways, hidden.lookAways, "coming back is not looking away again");
    assert.equal(shown.errors, 0, shown.lastError);
  });

  await t.test("a stored level survives a reload", async () => {
    const record = '{"saves":[{"name":"Level","type":2,"bool":false,"float":0.0,"int":2,"string":""}]}';
    await page.evaluate(([key, text]) => localStorage.setItem(key, text), [recordKey, record]);
    await page.reload();
    await page.waitForFunction(() => window.dogrunPage.firstFrameAt !== null, null, { timeout: 60000 });
    const s = await waitFrames(page, 5);
    const button = cssPoint(s, 540, 0.3 * 1080 * s.screen[1] / s.screen[0], viewport);
    await page.touchscreen.tap(button.x, button.y);
    const game = await waitForState(page, (g) => g.scene === 1 && g.levelLabel !== "", "the game scene");
    assert.equal(game.levelLabel, "Level 2");
    assert.equal(await page.evaluate((key) => localStorage.getItem(key), recordKey), record,
                 "reading the record leaves its text as it was");
    assert.equal(game.errors, 0, `the game logged ${game.errors} errors, the last: ${game.lastError}`);
  });

  await t.test("a second tab plays from memory and leaves the first tab's record alone", async () => {
    // A record the game would rewrite (keep aside, start afresh) if it kept the record.
    await page.evaluate((key) => localStorage.setItem(key, "not a record"), recordKey);
    const second = await context.newPage();
    second.on("pageerror", (e) => problems.push(`second tab: page error: ${e.message}`));
    await second.goto(url);
    await second.waitForFunction(() => window.dogrunPage.firstFrameAt !== null || window.dogrunPage.error,
                                 null, { timeout: 60000 });
    const s = await waitFrames(second, 5);
    assert.equal(s.prefs, "memory");
    assert.equal(s.warnings, 1, "it says so once");
    assert.equal((await state(page)).prefs, "localStorage", "the first tab keeps the record");
    const button = cssPoint(s, 540, 0.3 * 1080 * s.screen[1] / s.screen[0], viewport);
    await second.touchscreen.tap(button.x, button.y);
    const game = await waitForState(second, (g) => g.scene === 1 && g.levelLabel !== "", "the second tab's game");
    assert.equal(game.levelLabel, "Level 1");
    const stored = await page.evaluate((key) => [localStorage.getItem(key),
      Object.keys(localStorage).filter((k) => k.startsWith(key + ".corrupt"))], recordKey);
    assert.deepEqual(stored, ["not a record", []], "the second tab wrote nothing");
    await second.close();  // lets go of nothing: the first tab still holds the claim
  });

  await t.test("an unreadable record is kept aside and the game starts over", async () => {
    await page.evaluate((key) => localStorage.setItem(key, "not a record"), recordKey);
    await page.reload();
    await page.waitForFunction(() => window.dogrunPage.firstFrameAt !== null, null, { timeout: 60000 });
    const s = await waitFrames(page, 5);
    const button = cssPoint(s, 540, 0.3 * 1080 * s.screen[1] / s.screen[0], viewport);
    await page.touchscreen.tap(button.x, button.y);
    const game = await waitForState(page, (g) => g.scene === 1 && g.levelLabel !== "", "the game scene");
    assert.equal(game.levelLabel, "Level 1");
    const kept = await page.evaluate((key) => [
      Object.keys(localStorage).filter((k) => k.startsWith(key + ".corrupt-")).map((k) => localStorage.getItem(k)),
      JSON.parse(localStorage.getItem(key)).saves.length], recordKey);
    assert.deepEqual(kept[0], ["not a record"], "kept once, under a time-stamped key");
    assert.ok(kept[1] >= 1, "a fresh record is stored");
    assert.equal(game.errors, 1, "the unreadable record is the one error");
    assert.match(game.lastError, /DogRunSave\.corrupt/);
    // The engine's error is a console error, and the one this page expects.
    const logged = problems.findIndex((p) => p.startsWith('console error: save: The stored record "DogRunSave" is unreadable'));
    assert.ok(logged >= 0, `the error reached console.error; problems: ${JSON.stringify(problems)}`);
    problems.splice(logged, 1);
  });

  await t.test("with a mouse in a wide window the game is a portrait column", async () => {
    const desk = await browser.newContext({ viewport: { width: 1000, height: 600 }, deviceScaleFactor: 1 });
    try {
      const deskPage = await desk.newPage();
      await deskPage.goto(url);
      await deskPage.waitForFunction(() => window.dogrunPage.firstFrameAt !== null, null, { timeout: 60000 });
      const s = await waitFrames(deskPage, 3);
      const width = Math.round(600 * 9 / 16);
      assert.deepEqual(s.screen, [width, 600]);
      assert.equal(await deskPage.evaluate(() => getComputedStyle(document.getElementById("turn")).display), "none",
                   "a wide desktop window is no phone turned sideways");
      // The play button, centred at 30 % of the column's height from its bottom.
      await deskPage.mouse.click(500, 600 * 0.7);
      await waitForState(deskPage, (g) => g.scene === 1, "the game scene after a click");
    } finally {
      await desk.close();  // its frames would slow the load times measured below
    }
  });

  await t.test("on a phone the back gesture pauses rather than leaves, and sideways a hint asks to turn it", async () => {
    const held = await browser.newContext({ ...phone });
    try {
      const p = await held.newPage();
      const seen = watch(p);
      await p.goto(url);
      assert.equal((await firstFrame(p))[1], null);
      const s = await waitFrames(p, 2);
      const turn = () => p.evaluate(() => getComputedStyle(document.getElementById("turn")).display);
      assert.equal(await turn(), "none", "upright, no hint");
      // A touch of the game arms the back gesture; going back stays on the page.
      await p.touchscreen.tap(viewport.width / 2, viewport.height / 2);
      await p.evaluate(() => { window.stillHere = true; });
      await p.goBack();
      await p.waitForTimeout(100);
      assert.equal(await p.evaluate(() => window.stillHere), true, "the page was not left");
      assert.equal((await state(p)).lookAways, s.lookAways + 1, "the back gesture counts as looking away");
      // Sideways: the hint covers the game, which hears that the player looked away.
      await p.setViewportSize({ width: viewport.height, height: viewport.width });
      await p.waitForFunction(() => getComputedStyle(document.getElementById("turn")).display === "flex");
      assert.equal((await state(p)).lookAways, s.lookAways + 2);
      await p.setViewportSize(viewport);
      await p.waitForFunction(() => getComputedStyle(document.getElementById("turn")).display === "none");
      assert.deepEqual(seen, []);
      // With no touch since, a second back leaves the page as the player asked.
      await p.goBack();
      assert.equal(p.url(), "about:blank");
    } finally {
      await held.close();
    }
  });

  await t.test("without AudioWorklet a script processor plays the sound", async () => {
    const old = await browser.newContext({ ...phone });
    try {
      await old.addInitScript(() => {
        delete window.AudioWorkletNode;
      });
      const p = await old.newPage();
      const seen = watch(p);
      await p.goto(url);
      assert.equal((await firstFrame(p))[1], null);
      await p.touchscreen.tap(viewport.width / 2, viewport.height / 4);
      const s = await waitForState(p, (g) => g.sound && g.soundFrames > 0, "the sound to start");
      assert.equal(s.soundPath, "script processor");
      assert.deepEqual(seen, []);
    } finally {
      await old.close();
    }
  });

  await t.test("a notch's safe area is kept clear", async (st) => {
    const notched = await browser.newContext({ ...phone });
    try {
      const p = await notched.newPage();
      const seen = watch(p);
      const cdp = await notched.newCDPSession(p);
      try {
        await cdp.send("Emulation.setSafeAreaInsetsOverride", { insets: { top: 47, bottom: 34, left: 0, right: 0 } });
      } catch (e) {
        st.skip(`this Chromium cannot emulate a safe area: ${e.message}`);
        return;
      }
      await p.goto(url);
      const [at, error] = await firstFrame(p);
      assert.equal(error, null);
      assert.ok(at > 0);
      const rect = await p.evaluate(() => {
        const r = document.getElementById("canvas").getBoundingClientRect();
        return [r.top, r.bottom, r.width];
      });
      assert.deepEqual(rect, [47, viewport.height - 34, viewport.width]);
      const s = await waitFrames(p, 2);
      assert.deepEqual(s.screen, [viewport.width * 2, (viewport.height - 47 - 34) * 2],
                       "the game draws in the safe area only");
      assert.deepEqual(seen, []);
    } finally {
      await notched.close();
    }
  });

  await t.test("a first visit on slow 4G draws its first frame, the loading line counting up", async () => {
    const slow = await browser.newContext({ ...phone });
    try {
      // Every text the loading line shows, in order.
      await slow.addInitScript(() => {
        window.statusTexts = [];
        new MutationObserver(() => {
          const line = document.getElementById("status");
          if (line && line.textContent !== window.statusTexts[window.statusTexts.length - 1]) {
            window.statusTexts.push(line.textContent);
          }
        }).observe(document, { subtree: true, childList: true, characterData: true });
      });
      const p = await slow.newPage();
      const seen = watch(p);
      const cdp = await slow.newCDPSession(p);
      await cdp.send("Network.enable");
      await cdp.send("Network.emulateNetworkConditions", slow4g);
      await p.goto(url, { waitUntil: "commit" });
      // A tap while loading: the sound starts with the game, without another.
      await p.waitForSelector("#loading");
      await p.touchscreen.tap(viewport.width / 2, viewport.height / 2);
      const [at, error] = await firstFrame(p);
      assert.equal(error, null);
      t.diagnostic(`slow 4G, first visit: the first frame ${Math.round(at)} ms after navigation`);
      const texts = await p.evaluate(() => window.statusTexts);
      const percents = texts.map((x) => /(\d+)%/.exec(x)).filter(Boolean).map((m) => Number(m[1]));
      assert.ok(percents.some((n) => n > 0 && n < 100), `the line counts up: ${JSON.stringify(texts)}`);
      assert.deepEqual(percents, [...percents].sort((a, b) => a - b), "and never back");
      assert.ok(percents.every((n) => n < 100), "100 % is 'Starting…': nothing left to download");
      assert.equal(texts[texts.length - 1], "Starting…");
      const s = await waitForState(p, (g) => g.sound, "the sound the loading tap unlocked");
      assert.equal(s.errors, 0, s.lastError);
      assert.deepEqual(seen, []);
    } finally {
      await slow.close();
    }
  });

  await t.test("a second visit plays offline, from the service worker", async () => {
    // A server of its own, stopped before the second visit.
    const own = await serve(webDir);
    t.after(() => own.stop());
    const away = await browser.newContext({ ...phone });
    try {
      const p = await away.newPage();
      const seen = watch(p);
      await p.goto(own.url);
      assert.equal((await firstFrame(p))[1], null);
      // The worker installs after the first frame; it is ready once its cache is full.
      const kept = await p.evaluate(async () => {
        await navigator.serviceWorker.ready;
        const keys = await caches.keys();
        return (await (await caches.open(keys[0])).keys()).map((r) => new URL(r.url).pathname);
      });
      assert.deepEqual(kept.sort(), ["/", ...served.filter((n) => n !== "index.html" && n !== "sw.js").map((n) => `/${n}`)].sort());
      own.stop();
      await new Promise((resolve) => setTimeout(resolve, 200));
      const fromWorker = [];
      p.on("response", (r) => fromWorker.push([new URL(r.url()).pathname, r.fromServiceWorker()]));
      await p.reload({ waitUntil: "commit" });
      const [at, error] = await firstFrame(p);
      assert.equal(error, null);
      t.diagnostic(`offline second visit: the first frame ${Math.round(at)} ms after navigation`);
      const s = await waitFrames(p, 5);
      assert.equal(s.scene, 0);
      assert.equal(s.errors, 0, s.lastError);
      for (const [path, worker] of fromWorker) assert.ok(worker, `${path} came from the service worker`);
      assert.ok(fromWorker.some(([path]) => path.endsWith(".wasm")), JSON.stringify(fromWorker));
      assert.deepEqual(seen, []);
    } finally {
      await away.close();
    }
  });

  await t.test("the manifest lets the game install to the home screen", async () => {
    const cdp = await context.newCDPSession(page);
    const manifest = await cdp.send("Page.getAppManifest");
    assert.deepEqual(manifest.errors, []);
    const parsed = JSON.parse(manifest.data);
    assert.equal(parsed.display, "fullscreen");
    assert.ok(parsed.icons.some((i) => i.sizes === "512x512" && i.purpose === "maskable"));
    const { installabilityErrors } = await cdp.send("Page.getInstallabilityErrors");
    // Test browsers run in incognito, which is never installable; nothing else may stand in the way.
    assert.deepEqual(installabilityErrors.filter((e) => e.errorId !== "in-incognito"), []);
  });

  await t.test("without WebGL2 the page says so in plain words and downloads nothing more", async () => {
    const old = await browser.newContext({ ...phone });
    try {
      await old.addInitScript(() => {
        const real = HTMLCanvasElement.prototype.getContext;
        HTMLCanvasElement.prototype.getContext = function (kind, ...rest) {
          return kind === "webgl2" ? null : real.call(this, kind, ...rest);
        };
      });
      const p = await old.newPage();
      const asked = [];
      p.on("request", (r) => asked.push(new URL(r.url()).pathname));
      await p.goto(url);
      const [, error] = await firstFrame(p);
      assert.match(error, /WebGL2/);
      const shown = await p.evaluate(() => [document.getElementById("status").firstChild.textContent,
                                           document.getElementById("reason").textContent]);
      assert.match(shown[0], /cannot run in this browser/);
      assert.doesNotMatch(shown[0], /webgl2|getContext/i, "the words for players leave the details out");
      assert.match(shown[1], /getContext\("webgl2"\)/);
      assert.ok(!asked.some((path) => /\.(wasm|data|js)$/.test(path)), `nothing of the program: ${asked}`);
    } finally {
      await old.close();
    }
  });

  await t.test("engine log lines reach the console by level", async () => {
    const locked = await browser.newContext({ ...phone });
    try {
      await locked.addInitScript(() => {
        Object.defineProperty(window, "localStorage", { get() { throw new DOMException("denied", "SecurityError"); } });
      });
      const p = await locked.newPage();
      const logged = [];
      watch(p, logged);
      await p.goto(url);
      assert.equal((await firstFrame(p))[1], null);
      const s = await waitFrames(p, 2);
      assert.equal(s.warnings, 1);
      assert.deepEqual(logged.filter(([, text]) => text.startsWith("web: ")),
                       [["warning", "web: localStorage is not available: progress lasts until the page closes"]]);
    } finally {
      await locked.close();
    }
  });

  await t.test("no script error or failed request on the page", () => {
    assert.deepEqual(problems, []);
  });
});
