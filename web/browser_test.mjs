// The web page in a real browser: Debian's chromium, headless, driven by
// playwright-core (which downloads no browser of its own). Each screen the
// page shows after a key script must equal, pixel for pixel, the --screenshot
// PNG that the native nxview writes headless with the same keys.
//
//   node web/browser_test.mjs --page=build/web/page --bin=build/default/bin --demo=build/default/demo
//
// --only=TEXT runs only the checks whose names hold TEXT.
// Exits 77 (skipped) when chromium, the built page or playwright-core is
// missing; chromium is the one on PATH, or NX_CHROMIUM. Prints one line per
// check and "N passed, N failed" at the end.
import { execFileSync } from "node:child_process";
import fs from "node:fs";
import http from "node:http";
import os from "node:os";
import path from "node:path";
import zlib from "node:zlib";

const SKIP = 77;
const options = Object.fromEntries(
  process.argv.slice(2).map((a) => a.replace(/^--/, "").split(/=(.*)/s).slice(0, 2)));
const pageDir = path.resolve(options.page || "build/web/page");
const binDir = path.resolve(options.bin || "build/default/bin");
const demoDir = path.resolve(options.demo || "build/default/demo");
const idleSeconds = Number(process.env.NX_IDLE_SECONDS || 10);

const skip = (why) => {
  console.log(`skipped: ${why}`);
  process.exit(SKIP);
};

const findChromium = () => {
  if (process.env.NX_CHROMIUM) return process.env.NX_CHROMIUM;
  for (const dir of (process.env.PATH || "").split(":")) {
    for (const name of ["chromium", "chromium-browser"]) {
      const candidate = path.join(dir, name);
      if (fs.existsSync(candidate)) return candidate;
    }
  }
  return null;
};

const chromiumPath = findChromium();
if (!chromiumPath) skip("no chromium on PATH (apt-get install chromium, or set NX_CHROMIUM)");
if (!fs.existsSync(path.join(pageDir, "nxview.wasm"))) skip(`no web page in ${pageDir} (make web)`);
if (!fs.existsSync(path.join(binDir, "nxview"))) skip(`no nxview in ${binDir}`);
let chromium;
try {
  ({ chromium } = await import("playwright-core"));
} catch (e) {
  skip("playwright-core is not installed (cd web && npm ci)");
}

const work = fs.mkdtempSync(path.join(os.tmpdir(), "nx_web_test_"));

// ---- PNG and pictures -------------------------------------------------------

// The pixels of an 8-bit RGB or RGBA PNG, as RGB.
const readPng = (file) => {
  const bytes = fs.readFileSync(file);
  let at = 8, width = 0, height = 0, type = 0;
  const data = [];
  while (at < bytes.length) {
    const length = bytes.readUInt32BE(at);
    const kind = bytes.toString("latin1", at + 4, at + 8);
    const body = bytes.subarray(at + 8, at + 8 + length);
    if (kind === "IHDR") {
      width = body.readUInt32BE(0);
      height = body.readUInt32BE(4);
      if (body[8] !== 8 || (body[9] !== 2 && body[9] !== 6) || body[12] !== 0)
        throw new Error(`${file}: not an 8-bit RGB(A) PNG`);
      type = body[9];
    }
    if (kind === "IDAT") data.push(body);
    at += 12 + length;
  }
  const raw = zlib.inflateSync(Buffer.concat(data));
  const channels = type === 6 ? 4 : 3;
  const stride = width * channels;
  const pixels = Buffer.alloc(stride * height);
  for (let y = 0; y < height; ++y) {
    const filter = raw[y * (stride + 1)];
    const row = raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1));
    for (let x = 0; x < stride; ++x) {
      const a = x >= channels ? pixels[y * stride + x - channels] : 0;
      const b = y > 0 ? pixels[(y - 1) * stride + x] : 0;
      const c = x >= channels && y > 0 ? pixels[(y - 1) * stride + x - channels] : 0;
      let v = row[x];
      if (filter === 1) v += a;
      else if (filter === 2) v += b;
      else if (filter === 3) v += (a + b) >> 1;
      else if (filter === 4) {
        const p = a + b - c, pa = Math.abs(p - a), pb = Math.abs(p - b), pc = Math.abs(p - c);
        v += pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
      }
      pixels[y * stride + x] = v & 0xff;
    }
  }
  const rgb = Buffer.alloc(width * height * 3);
  for (let i = 0, j = 0; i < pixels.length; i += channels, j += 3) pixels.copy(rgb, j, i, i + 3);
  return { width, height, rgb };
};

const writePpm = (file, picture) => {
  fs.writeFileSync(file, Buffer.concat([
    Buffer.from(`P6\n${picture.width} ${picture.height}\n255\n`), picture.rgb]));
};

// Why two pictures differ, or "" when they are the same.
const difference = (actual, expected) => {
  if (actual.width !== expected.width || actual.height !== expected.height)
    return `size ${actual.width}x${actual.height}, expected ${expected.width}x${expected.height}`;
  let count = 0, first = -1;
  for (let i = 0; i < actual.rgb.length; i += 3) {
    if (actual.rgb[i] !== expected.rgb[i] || actual.rgb[i + 1] !== expected.rgb[i + 1] ||
        actual.rgb[i + 2] !== expected.rgb[i + 2]) {
      if (first < 0) first = i / 3;
      ++count;
    }
  }
  if (count === 0) return "";
  return `${count} pixels differ, the first at (${first % actual.width}, ` +
         `${Math.floor(first / actual.width)})`;
};

// Pages for a DCX file: 1-bit P4 images, each page with its own pattern.
const writePbm = (file, width, height, page) => {
  const rowBytes = (width + 7) >> 3;
  const bits = Buffer.alloc(rowBytes * height);
  for (let y = 0; y < height; ++y) {
    for (let x = 0; x < width; ++x) {
      const band = Math.floor(y / 40) % (page + 2) === 0;
      const diagonal = (x + y * (page + 1)) % 97 < 3;
      const box = x > 100 + page * 150 && x < 260 + page * 150 && y > 200 && y < 420;
      const text = y % 24 < 16 && x % 12 < 8 && ((x * 7 + y * 3 + page) % 11) < 6 && y > 500;
      if (band || diagonal || box || text) bits[y * rowBytes + (x >> 3)] |= 0x80 >> (x & 7);
    }
  }
  fs.writeFileSync(file, Buffer.concat([Buffer.from(`P4\n${width} ${height}\n`), bits]));
};

// ---- The native reference ----------------------------------------------------

// The screen the headless program shows after the keys: the screenshot taken
// at the wait after the last key, or after the first `shown` keys.
const headlessScreen = (program, args, keys, name, shown = keys.length) => {
  const dir = path.join(work, name);
  fs.mkdirSync(dir, { recursive: true });
  const pattern = path.join(dir, "shot%d.png");
  const trace = path.join(dir, "trace.txt");
  let stdout = "";
  try {
    stdout = execFileSync(path.join(binDir, program),
      ["--display=headless", `--screenshot=${pattern}`, `--trace=${trace}`,
       `--keys=${keys.join(",")}`, ...args],
      { cwd: dir, encoding: "latin1" });
  } catch (e) {
    stdout = e.stdout || "";
  }
  return { picture: readPng(path.join(dir, `shot${shown}.png`)), stdout, dir,
           trace: fs.readFileSync(trace, "latin1") };
};

// ---- The page -----------------------------------------------------------------

// A static server for the page on 127.0.0.1, as make web-serve is.
const types = { ".html": "text/html", ".js": "text/javascript", ".wasm": "application/wasm" };
let served = 0;
const server = http.createServer((request, response) => {
  ++served;
  const name = new URL(request.url, "http://127.0.0.1").pathname;
  const file = path.join(pageDir, name === "/" ? "index.html" : path.basename(name));
  if (!fs.existsSync(file)) {
    response.writeHead(404);
    response.end();
    return;
  }
  response.writeHead(200, { "content-type": types[path.extname(file)] || "application/octet-stream" });
  response.end(fs.readFileSync(file));
});
await new Promise((resolve) => server.listen(0, "127.0.0.1", resolve));
const address = `http://127.0.0.1:${server.address().port}/`;

const launch = () => chromium.launch({
  executablePath: chromiumPath,
  headless: true,
  args: ["--disable-gpu", "--disable-quic", "--no-first-run", "--disable-background-networking",
         "--disable-component-update", "--disable-sync"],
});
let browser = await launch();

// Playwright's names of the keys of a key script.
const browserKey = (name) => ({
  Return: "Enter", Esc: "Escape", PgDn: "PageDown", PgUp: "PageUp", Up: "ArrowUp",
  Down: "ArrowDown", Left: "ArrowLeft", Right: "ArrowRight", Ins: "Insert", Del: "Delete",
  Space: " ",
}[name] || name);

// Every request the page makes is recorded, with whether it came after the
// page had loaded (the module ready).
const openPage = async (on = browser) => {
  const context = await on.newContext({ acceptDownloads: true });
  const page = await context.newPage();
  const record = { page, context, loaded: false, late: [], errors: [], served: 0 };
  page.on("request", (r) => { if (record.loaded) record.late.push(r.url()); });
  page.on("pageerror", (e) => record.errors.push(e.message));
  await page.goto(address);
  await page.waitForFunction(() => document.body.dataset.state === "ready", null, { timeout: 60000 });
  record.loaded = true;
  record.served = served;
  return record;
};

const waits = (page) => page.evaluate(() => Number(document.body.dataset.waits));

// Until the program waits for a key with none left to take.
const untilWaiting = (page, after) => page.waitForFunction(
  (n) => document.body.dataset.state === "waiting" && Number(document.body.dataset.waits) > n,
  after, { timeout: 120000 });

const canvasPicture = async (page) => {
  const { width, height, data } = await page.evaluate(() => {
    const c = document.getElementById("canvas");
    const pixels = c.getContext("2d").getImageData(0, 0, c.width, c.height).data;
    let text = "";
    for (let i = 0; i < pixels.length; i += 0x8000)
      text += String.fromCharCode.apply(null, pixels.subarray(i, i + 0x8000));
    return { width: c.width, height: c.height, data: btoa(text) };
  });
  const rgba = Buffer.from(data, "base64");
  const rgb = Buffer.alloc(width * height * 3);
  for (let i = 0, j = 0; i < rgba.length; i += 4, j += 3) rgba.copy(rgb, j, i, i + 3);
  return { width, height, rgb };
};

// The KeyboardEvent code of a key-script key, for keys typed all at once.
const browserCode = (name) => {
  const key = browserKey(name);
  if (/^[0-9]$/.test(key)) return "Digit" + key;
  if (/^[a-z]$/.test(key)) return "Key" + key.toUpperCase();
  return key === " " ? "Space" : key;
};

// Opens the file on the page with the adapter and options and types the
// keys, each when the program waits for it (real key presses), or all at
// once: key events dispatched in one go, so that every key after the first
// is typed while the program has not yet taken the one before.
const viewOnPage = async (record, file, adapter, pageOptions, keys, together) => {
  const { page } = record;
  await page.selectOption("#adapter", adapter);
  await page.fill("#options", pageOptions);
  let seen = await waits(page);
  await page.setInputFiles("#file", file);
  await untilWaiting(page, seen);
  if (together) {
    seen = await waits(page);
    await page.evaluate((typed) => {
      const screen = document.getElementById("screen");
      for (const [key, code] of typed) {
        screen.dispatchEvent(new KeyboardEvent("keydown", { key, code, bubbles: true, cancelable: true }));
        screen.dispatchEvent(new KeyboardEvent("keyup", { key, code, bubbles: true }));
      }
    }, keys.map((k) => [browserKey(k), browserCode(k)]));
    await untilWaiting(page, seen);
  } else {
    for (const key of keys) {
      seen = await waits(page);
      await page.keyboard.press(browserKey(key));
      await untilWaiting(page, seen);
    }
  }
  return canvasPicture(page);
};

// ---- The checks ---------------------------------------------------------------

// --only=TEXT runs the checks whose names hold TEXT.
const results = [];
const check = async (name, body) => {
  if (options.only && !name.includes(options.only)) return;
  try {
    const why = await body();
    results.push({ name, why: why || "" });
  } catch (e) {
    results.push({ name, why: String(e && e.stack || e) });
  }
  const r = results[results.length - 1];
  console.log(r.why === "" ? `ok - ${name}` : `not ok - ${name}: ${r.why}`);
};

const sameScreen = async (name, file, adapter, keys, { nativeArgs = [], pageOptions = "",
                                                       together = false } = {}) => {
  const expected = headlessScreen("nxview", [`--adapter=${adapter}`, file, ...nativeArgs], keys,
                                  name);
  const record = await openPage();
  try {
    const actual = await viewOnPage(record, file, adapter, pageOptions, keys, together);
    const why = difference(actual, expected.picture);
    if (why) writePpm(path.join(expected.dir, "canvas.ppm"), actual);
    if (record.errors.length) return `page errors: ${record.errors.join("; ")}`;
    if (record.late.length || served !== record.served)
      return `requests after load: ${record.late.join(" ")} (the server saw ${served - record.served})`;
    const ahead = await record.page.evaluate(() => Number(document.body.dataset.ahead));
    if (together && ahead < keys.length - 1)
      return `${ahead} keys of ${keys.length} were typed ahead`;
    return why;
  } finally {
    await record.context.close();
  }
};

const demo = (name) => path.join(demoDir, name);

// A three-page DCX file made by the project's own writer.
const dcx = path.join(work, "three.dcx");
const pages = [0, 1, 2].map((i) => {
  const file = path.join(work, `page${i}.pbm`);
  writePbm(file, 1728, 1100, i);
  return file;
});
execFileSync(path.join(binDir, "dcxmake"), [dcx, ...pages]);
// A capture inside a larger file, read with -O and -L.
const inside = path.join(work, "inside.bin");
const mandel = fs.readFileSync(demo("mandel.scr"));
fs.writeFileSync(inside, Buffer.concat([Buffer.alloc(1000, 0x5a), mandel, Buffer.alloc(77, 0xa5)]));
const insideOptions = `-O1000 -L${mandel.length}`;
const broken = path.join(work, "broken.scr");
fs.writeFileSync(broken, fs.readFileSync(demo("mandel.scr")).subarray(0, 300));

await check("a VGA capture shows as headless", () => sameScreen("vga", demo("mandel.scr"), "vga", []));
await check("an EGA capture shows as headless", () => sameScreen("ega", demo("plasma.scr"), "ega", []));
await check("a CGA capture shows as headless", () => sameScreen("cga", demo("cga.scr"), "cga", []));
await check("a Hercules capture shows as headless",
            () => sameScreen("hercules", demo("herc.scr"), "hercules", []));
await check("a text capture shows as headless", () => sameScreen("text", demo("text.scr"), "vga", []));
await check("a conversion on CGA shows the format program's view as headless",
            () => sameScreen("conversion", demo("mandel.scr"), "cga", ["Return"],
                             { nativeArgs: [`-E${binDir}/`] }));
await check("a DCX file after 3,PgDn,F4,8 shows as headless",
            () => sameScreen("dcx", dcx, "vga", ["3", "PgDn", "F4", "8"]));
await check("keys typed ahead are not lost",
            () => sameScreen("ahead", dcx, "vga", ["PgDn", "PgDn", "4", "Down", "Down", "PgUp", "F3", "2"],
                             { together: true }));
await check("the screen is shown at the monitor's 4:3 shape in whole multiples", async () => {
  const record = await openPage();
  try {
    const shown = [];
    for (const [file, adapter] of [["mandel.scr", "vga"], ["herc.scr", "hercules"]]) {
      await viewOnPage(record, demo(file), adapter, "", [], false);
      shown.push(await record.page.evaluate(() => {
        const c = document.getElementById("canvas");
        const r = c.getBoundingClientRect();
        return [c.width, c.height, r.width, r.height, window.devicePixelRatio];
      }));
    }
    console.log(`  shown: ${shown.map((s) => `${s[0]}x${s[1]} as ${s[2]}x${s[3]}`).join(", ")}`);
    for (const [width, , shownWidth, shownHeight, ratio] of shown) {
      const n = (shownWidth * ratio) / width;
      if (!Number.isInteger(n) || n < 1 || shownHeight * 4 !== shownWidth * 3)
        return `a ${width}-pixel screen shown ${shownWidth} x ${shownHeight}`;
    }
    return "";
  } finally {
    await record.context.close();
  }
});
await check("the options from the page reach nxview (-O and -L)",
            () => sameScreen("options", inside, "vga", [],
                             { nativeArgs: insideOptions.split(" "), pageOptions: insideOptions }));
await check("a broken file shows the program's own message",
            () => sameScreen("broken", broken, "vga", []));

await check("the speaker sounds through Web Audio, which falls silent afterwards", async () => {
  // PgUp on the first page beeps.
  const expected = headlessScreen("nxview", ["--adapter=vga", dcx], ["PgUp"], "speaker");
  const record = await openPage();
  try {
    const why = difference(await viewOnPage(record, dcx, "vga", "", ["PgUp"], false),
                           expected.picture);
    if (why) return why;
    const heard = (expected.trace.match(/^tone /gm) || []).length;
    const sounded = await record.page.evaluate(() => Number(document.body.dataset.tones));
    if (heard === 0 || sounded !== heard) return `${sounded} tones on the page, ${heard} headless`;
    await record.page.waitForFunction(() => document.body.dataset.audio === "suspended", null,
                                      { timeout: 10000 });
    return "";
  } finally {
    await record.context.close();
  }
});

await check("a dropped file is viewed, Stop ends it as Esc would, and the next file shows as headless",
            async () => {
  const expected = headlessScreen("nxview", ["--adapter=vga", dcx], [], "drop");
  const plasma = headlessScreen("nxview", ["--adapter=ega", demo("plasma.scr")], [], "second");
  const record = await openPage();
  const { page } = record;
  try {
    let seen = await waits(page);
    const dropped = await page.evaluateHandle(({ name, data }) => {
      const bytes = Uint8Array.from(atob(data), (c) => c.charCodeAt(0));
      const transfer = new DataTransfer();
      transfer.items.add(new File([bytes], name));
      return transfer;
    }, { name: "three.dcx", data: fs.readFileSync(dcx).toString("base64") });
    await page.dispatchEvent("#screen", "drop", { dataTransfer: dropped });
    await untilWaiting(page, seen);
    let why = difference(await canvasPicture(page), expected.picture);
    if (why) return `the dropped file: ${why}`;
    await page.click("#stop");
    await page.waitForFunction(() => document.body.dataset.state === "ended");
    const status = await page.textContent("#status");
    if (!status.includes("status 0")) return `after Stop: ${status}`;
    // The viewer's work files went with it, as after Esc.
    const left = await page.evaluate(() => Module.FS.readdir("/dos").filter((f) => !f.startsWith(".")));
    if (left.join(" ") !== "three.dcx") return `left in the work directory: ${left.join(" ")}`;
    await page.selectOption("#adapter", "ega");
    seen = await waits(page);
    await page.setInputFiles("#file", demo("plasma.scr"));
    await untilWaiting(page, seen);
    why = difference(await canvasPicture(page), plasma.picture);
    return why ? `the next file: ${why}` : "";
  } finally {
    await record.context.close();
  }
});

await check("the screenshot button saves the PNG --screenshot writes", async () => {
  const expected = headlessScreen("nxview", ["--adapter=ega", demo("plasma.scr")], [], "button");
  const record = await openPage();
  try {
    await viewOnPage(record, demo("plasma.scr"), "ega", "", [], false);
    const [download] = await Promise.all([record.page.waitForEvent("download"),
                                          record.page.click("#screenshot")]);
    const saved = path.join(expected.dir, "button.png");
    await download.saveAs(saved);
    if (download.suggestedFilename() !== "plasma.png")
      return `saved as ${download.suggestedFilename()}`;
    if (record.late.some((u) => !u.startsWith("blob:")) || served !== record.served)
      return `requests after load: ${record.late.join(" ")} (the server saw ${served - record.served})`;
    return difference(readPng(saved), expected.picture);
  } finally {
    await record.context.close();
  }
});

await check("hotkey runs and its HotKey.cnf can be downloaded", async () => {
  const expected = headlessScreen("hotkey", [], ["2", "Return"], "hotkey", 1);
  const record = await openPage();
  const { page } = record;
  try {
    let seen = await waits(page);
    await page.click("#hotkey");
    await untilWaiting(page, seen);
    seen = await waits(page);
    await page.keyboard.press("2");
    await untilWaiting(page, seen);
    const why = difference(await canvasPicture(page), expected.picture);
    if (why) return why;
    await page.keyboard.press("Enter");
    await page.waitForFunction(() => document.body.dataset.state === "ended");
    const said = await page.textContent("#output");
    const line = expected.stdout.trim();
    if (!said.includes(line)) return `the page says ${JSON.stringify(said)}, not ${JSON.stringify(line)}`;
    const [download] = await Promise.all([page.waitForEvent("download"), page.click("#hotkey-file")]);
    const saved = path.join(expected.dir, "downloaded.cnf");
    await download.saveAs(saved);
    const want = fs.readFileSync(path.join(expected.dir, "HotKey.cnf"));
    if (!fs.readFileSync(saved).equals(want)) return "HotKey.cnf differs from the native one";
    // The downloads are blob: addresses of the page's own memory.
    if (record.late.some((u) => !u.startsWith("blob:")) || served !== record.served)
      return `requests after load: ${record.late.join(" ")} (the server saw ${served - record.served})`;
    return "";
  } finally {
    await record.context.close();
  }
});

// The scheduler's CPU time (ns) of every thread of a process.
const cpuNanoseconds = (pid) => {
  let total = 0;
  for (const task of fs.readdirSync(`/proc/${pid}/task`)) {
    try {
      total += Number(fs.readFileSync(`/proc/${pid}/task/${task}/schedstat`, "latin1").split(" ")[0]);
    } catch (e) {
      // the thread ended meanwhile
    }
  }
  return total;
};

// The browser's processes (the children of this test that chromium started,
// and theirs), each with its kind and CPU time.
const descendants = (root) => {
  const parents = new Map();
  for (const entry of fs.readdirSync("/proc")) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const stat = fs.readFileSync(`/proc/${entry}/stat`, "latin1");
      const fields = stat.slice(stat.lastIndexOf(")") + 2).split(" ");
      // Chromium rewrites its children's command lines, blanks for NULs.
      const type = /--type=([a-z-]+)/.exec(fs.readFileSync(`/proc/${entry}/cmdline`, "latin1"));
      parents.set(Number(entry), { parent: Number(fields[1]), type: type ? type[1] : "browser",
                                   cpu: 0 });
    } catch (e) {
      // gone meanwhile
    }
  }
  const found = new Map();
  let grew = true;
  while (grew) {
    grew = false;
    for (const [pid, info] of parents) {
      if (!found.has(pid) && (info.parent === root || found.has(info.parent))) {
        found.set(pid, info);
        grew = true;
      }
    }
  }
  for (const [pid, info] of found) {
    try {
      info.cpu = cpuNanoseconds(pid);
    } catch (e) {
      found.delete(pid);
    }
  }
  return found;
};

// A browser of its own, so that none of the work of the checks before (pages
// closed, downloads) is counted.
await check(`a waiting program costs no CPU (${idleSeconds} s idle)`, async () => {
  await browser.close();
  browser = await launch();
  const record = await openPage();
  try {
    await viewOnPage(record, demo("mandel.scr"), "vga", "", [], false);
    await record.page.waitForTimeout(2000);
    const before = descendants(process.pid);
    const start = Date.now();
    await new Promise((resolve) => setTimeout(resolve, idleSeconds * 1000));
    const after = descendants(process.pid);
    const seconds = (Date.now() - start) / 1000;
    const byType = {};
    for (const [pid, info] of after) {
      const ms = (info.cpu - (before.has(pid) ? before.get(pid).cpu : 0)) / 1e6;
      byType[info.type] = (byType[info.type] || 0) + ms;
    }
    const ms = Object.values(byType).reduce((a, b) => a + b, 0);
    const share = ms / (seconds * 1000);
    console.log(`  the browser used ${ms.toFixed(1)} ms of CPU in ${seconds.toFixed(1)} s ` +
                `(${(share * 100).toFixed(2)}% of a core) in ${after.size} processes: ` +
                Object.entries(byType).map(([t, v]) => `${t} ${v.toFixed(1)} ms`).join(", "));
    if (await record.page.evaluate(() => document.body.dataset.state) !== "waiting")
      return "the program is not waiting";
    return share < 0.01 ? "" : `${(share * 100).toFixed(2)}% of a core`;
  } finally {
    await record.context.close();
  }
});

await browser.close();
server.close();
const failed = results.filter((r) => r.why !== "").length;
console.log(`${results.length - failed} passed, ${failed} failed`);
if (failed === 0) fs.rmSync(work, { recursive: true, force: true });
else console.log(`pictures and references kept in ${work}`);
process.exit(failed === 0 ? 0 : 1);
