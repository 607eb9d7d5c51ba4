// How fast the browser build reaches its first frame in headless Chromium with a phone profile
// (Pixel 7), the median of several runs of each case:
//   - first visit, unthrottled and with slow 4G (1.6 Mbps down, 750 kbps up, 150 ms latency,
//     through the DevTools protocol) and with the CPU slowed 4x;
//   - repeat visit (a second page of the same browser profile, after the first visit's service
//     worker, if any, took over), unthrottled, with slow 4G and offline;
//   - the bytes the first visit moved over the network.
//
//   node bench/web/first_frame.mjs [--dir build/web] [--plain] [--runs 3] [--markdown]
//
// It serves --dir with scripts/web_serve.py (make serve's server), or with --plain with
// python3 -m http.server (no compression, no cache headers), on 127.0.0.1. Prints JSON, or
// with --markdown the table rows docs/benchmarks.md keeps. Timings depend on the machine;
// they are measurements, not tests.

import { spawn } from "node:child_process";
import { createRequire } from "node:module";
import { dirname, join, resolve } from "node:path";
import { fileURLToPath } from "node:url";

const root = join(dirname(fileURLToPath(import.meta.url)), "..", "..");
const require = createRequire(join(root, "tests", "web", "package.json"));
const playwright = require("playwright-core");

const args = process.argv.slice(2);
const option = (name, fallback) => {
  const i = args.indexOf(name);
  return i >= 0 && i + 1 < args.length ? args[i + 1] : fallback;
};
const dir = resolve(option("--dir", join(root, "build", "web")));
const plain = args.includes("--plain");
const runs = Number(option("--runs", "3"));
const markdown = args.includes("--markdown");
const chromiumPath = process.env.DOGRUN_CHROMIUM || "/usr/bin/chromium";
const phone = playwright.devices["Pixel 7"];
export const slow4g = { offline: false, latency: 150, downloadThroughput: 1.6e6 / 8,
                        uploadThroughput: 750e3 / 8 };

// Starts a server on a free port; resolves with its address and a stop function.
function startServer() {
  const command = plain
    ? ["python3", ["-m", "http.server", "--bind", "127.0.0.1", "0"], { cwd: dir }]
    : ["python3", [join(root, "scripts", "web_serve.py"), "--dir", dir, "--port", "0"], {}];
  const child = spawn(command[0], command[1], { ...command[2], stdio: ["ignore", "pipe", "pipe"] });
  return new Promise((resolvePromise, reject) => {
    let text = "";
    const look = (chunk) => {
      text += chunk;
      const m = /(?:port |127\.0\.0\.1:)(\d+)/.exec(text);
      if (m) resolvePromise({ url: `http://127.0.0.1:${m[1]}/`, stop: () => child.kill() });
    };
    child.stdout.on("data", look);
    child.stderr.on("data", look);
    child.on("exit", (code) => reject(new Error(`the server exited (${code}): ${text}`)));
  });
}

const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.floor(sorted.length / 2)];
};

async function firstFrame(page) {
  await page.waitForFunction(() => window.dogrunPage &&
                             (window.dogrunPage.firstFrameAt !== null || window.dogrunPage.error),
                             null, { timeout: 120000, polling: 20 });
  const [at, error] = await page.evaluate(() => [window.dogrunPage.firstFrameAt, window.dogrunPage.error]);
  if (error) throw new Error(`the page reports: ${error}`);
  return at;
}

// One page load: the first frame's time from navigation (ms) and the bytes moved.
async function load(context, url, { network, cpu } = {}) {
  const page = await context.newPage();
  const cdp = await context.newCDPSession(page);
  await cdp.send("Network.enable");
  let bytes = 0;
  cdp.on("Network.loadingFinished", (e) => { bytes += e.encodedDataLength; });
  if (network) await cdp.send("Network.emulateNetworkConditions", network);
  if (cpu) await cdp.send("Emulation.setCPUThrottlingRate", { rate: cpu });
  await page.goto(url, { waitUntil: "commit" });
  const at = await firstFrame(page);
  return { page, at, bytes };
}

// Waits until the first visit's service worker, if the page registers one, is active (its
// cache full); a page without one goes on after five seconds.
async function settle(page) {
  await page.evaluate(async () => {
    if (!("serviceWorker" in navigator)) return;
    for (let i = 0; i < 50; ++i) {
      const registration = await navigator.serviceWorker.getRegistration();
      if (registration && registration.active) return;
      await new Promise((resolve) => setTimeout(resolve, 100));
    }
  });
}

async function main() {
  const server = await startServer();
  const launchArgs = ["--disable-gpu", "--disable-background-networking", "--disable-component-update",
                      "--disable-sync", "--no-first-run", "--use-angle=swiftshader",
                      "--enable-unsafe-swiftshader"];
  if (process.getuid && process.getuid() === 0) launchArgs.push("--no-sandbox");
  const browser = await playwright.chromium.launch({ executablePath: chromiumPath, headless: true,
                                                     args: launchArgs });
  const cases = {
    "first visit": { network: null },
    "first visit, slow 4G": { network: slow4g },
    "first visit, CPU 4x": { cpu: 4 },
    "repeat visit": { repeat: true, network: null },
    "repeat visit, slow 4G": { repeat: true, network: slow4g },
    "repeat visit, offline": { repeat: true, offline: true },
  };
  const results = {};
  let firstBytes = [];
  try {
    for (const [name, c] of Object.entries(cases)) {
      const times = [];
      for (let i = 0; i < runs; ++i) {
        const context = await browser.newContext({ ...phone });
        if (c.repeat) {
          const first = await load(context, server.url);
          await settle(first.page);
          await first.page.close();
          if (c.offline) await context.setOffline(true);
        }
        const r = await load(context, server.url, c);
        times.push(r.at);
        if (name === "first visit") firstBytes.push(r.bytes);
        await context.close();
      }
      results[name] = { median: median(times), runs: times.map(Math.round) };
    }
  } finally {
    await browser.close();
    server.stop();
  }
  results["first visit bytes"] = median(firstBytes);
  if (!markdown) {
    console.log(JSON.stringify(results, null, 2));
    return;
  }
  for (const [name, r] of Object.entries(results)) {
    if (typeof r === "number") continue;
    console.log(`| first frame, ${name} | ${Math.round(r.median)} ms | runs ${r.runs.join(", ")} ms |`);
  }
  console.log(`| bytes over the network, first visit | ${results["first visit bytes"].toLocaleString("en-US")} | headers included |`);
}

main().catch((e) => {
  console.error(e);
  process.exit(1);
});
