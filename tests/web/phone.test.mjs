// The web build in a phone's browser: headless Chromium with a Pixel 7 profile (touch, portrait
// 412x839 CSS pixels at a device-pixel ratio of 2.625) plays the game from build/web, served
// here on 127.0.0.1. Pictures of the title and the run go to build/web-test/.
//
//   node --test tests/web/phone.test.mjs      (scripts/web-test.sh installs playwright-core)
//
// DOGRUN_WEB_DIR and DOGRUN_CHROMIUM override where the build and the browser are.

import { test } from "node:test";
import assert from "node:assert/strict";
import { createServer } from "node:http";
import { readFile, mkdir, stat } from "node:fs/promises";
import { extname, join, normalize, dirname } from "node:path";
import { fileURLToPath } from "node:url";
import playwright from "playwright-core";

const root = join(dirname(fileURLToPath(import.meta.url)), "..", "..");
const webDir = process.env.DOGRUN_WEB_DIR || join(root, "build", "web");
const shotDir = join(root, "build", "web-test");
const chromiumPath = process.env.DOGRUN_CHROMIUM || "/usr/bin/chromium";
const recordKey = "DogRunSave";  // GameData.fileName
const phone = playwright.devices["Pixel 7"];

const types = {
  ".html": "text/html; charset=utf-8", ".js": "text/javascript", ".wasm": "application/wasm",
  ".data": "application/octet-stream", ".png": "image/png",
};

// A static server for the build folder, as any web server would serve it.
function serve(folder) {
  const server = createServer(async (request, response) => {
    const path = normalize(decodeURIComponent(new URL(request.url, "http://x").pathname));
    const file = join(folder, path === "/" ? "index.html" : path);
    if (!file.startsWith(folder)) {
      response.writeHead(403).end();
      return;
    }
    try {
      const body = await readFile(file);
      response.writeHead(200, { "content-type": types[extname(file)] || "application/octet-stream" });
      response.end(body);
    } catch {
      response.writeHead(404).end();
    }
  });
  return new Promise((resolve) => server.listen(0, "127.0.0.1", () => resolve(server)));
}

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
  const url = `http://127.0.0.1:${server.address().port}/`;
  const args = ["--disable-gpu", "--disable-background-networking", "--disable-component-update",
                "--disable-sync", "--no-first-run", "--use-angle=swiftshader",
                "--enable-unsafe-swiftshader"];
  if (process.getuid && process.getuid() === 0) args.push("--no-sandbox");
  const browser = await playwright.chromium.launch({ executablePath: chromiumPath, headless: true, args });
  t.after(async () => {
    await browser.close();
    server.close();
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
  const problems = [];
  page.on("pageerror", (e) => problems.push(`page error: ${e.message}`));
  page.on("console", (m) => {
    // Failed requests are reported below, with their address.
    if (m.type() === "error" && !m.text().startsWith("Failed to load resource")) {
      problems.push(`console error: ${m.text()}`);
    }
  });
  page.on("response", (r) => {
    if (r.status() >= 400) problems.push(`${r.status()} for ${r.url()}`);
  });
  const viewport = phone.viewport;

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

  await t.test("a hit vibrates the phone, other sounds do not", async () => {
    const played = await page.evaluate(() => {
      window.vibrations.length = 0;
      return [window.dogrun.playSound("pickup"), window.vibrations.length,
              window.dogrun.playSound("hit"), window.vibrations.slice()];
    });
    assert.deepEqual(played, [true, 0, true, [40]]);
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
  });

  await t.test("with a mouse in a wide window the game is a portrait column", async () => {
    const desk = await browser.newContext({ viewport: { width: 1000, height: 600 }, deviceScaleFactor: 1 });
    t.after(() => desk.close());
    const deskPage = await desk.newPage();
    await deskPage.goto(url);
    await deskPage.waitForFunction(() => window.dogrunPage.firstFrameAt !== null, null, { timeout: 60000 });
    const s = await waitFrames(deskPage, 3);
    const width = Math.round(600 * 9 / 16);
    assert.deepEqual(s.screen, [width, 600]);
    // The play button, centred at 30 % of the column's height from its bottom.
    await deskPage.mouse.click(500, 600 * 0.7);
    await waitForState(deskPage, (g) => g.scene === 1, "the game scene after a click");
  });

  await t.test("no script error or failed request on the page", () => {
    assert.deepEqual(problems, []);
  });
});
