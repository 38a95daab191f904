// The README's picture of the page: nxview showing a demo capture in headless
// chromium (the one on PATH, or NX_CHROMIUM), written to docs/web-page.png.
//
//   node web/page_picture.mjs [PAGE_DIR] [CAPTURE] [ADAPTER]
//
// PAGE_DIR defaults to build/web/page, CAPTURE to build/default/demo/mandel.scr.
import fs from "node:fs";
import http from "node:http";
import path from "node:path";
import { fileURLToPath } from "node:url";
import { chromium } from "playwright-core";

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), "..");
const pageDir = path.resolve(process.argv[2] || path.join(root, "build/web/page"));
const capture = path.resolve(process.argv[3] || path.join(root, "build/default/demo/mandel.scr"));
const adapter = process.argv[4] || "vga";
const types = { ".html": "text/html", ".js": "text/javascript", ".wasm": "application/wasm" };

const server = http.createServer((request, response) => {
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

const onPath = (process.env.PATH || "").split(":").map((d) => path.join(d, "chromium"))
  .find((f) => fs.existsSync(f));
const browser = await chromium.launch({
  executablePath: process.env.NX_CHROMIUM || onPath,
  args: ["--disable-gpu", "--disable-quic", "--no-first-run", "--disable-background-networking",
         "--disable-component-update", "--disable-sync"],
});
const page = await browser.newPage({ viewport: { width: 1000, height: 760 } });
await page.goto(`http://127.0.0.1:${server.address().port}/`);
await page.waitForFunction(() => document.body.dataset.state === "ready");
await page.selectOption("#adapter", adapter);
await page.setInputFiles("#file", capture);
await page.waitForFunction(() => document.body.dataset.state === "waiting");
const out = path.join(root, "docs/web-page.png");
await page.screenshot({ path: out });
console.log(`wrote ${out}`);
await browser.close();
server.close();
