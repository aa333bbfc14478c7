// The Puppeteer peer of the bench scripts: captures every URL of a list with Debian's
// chromium, a pool of pages each in its own browser context, waiting as Puppeteer users do,
// and writes a 200x150 JPEG (quality 90) per row with sharp.
//   node capture.mjs URLS.txt OUTDIR [POOL] [WAIT_UNTIL] [AFTER_MS] [TIMEOUT_MS]
// WAIT_UNTIL is networkidle0 (default) or load; AFTER_MS is a further wait before the
// screenshot (the "10 s later" reference of the settled check). A page still waiting at
// TIMEOUT_MS (default 30000) is captured as it is then, as a script that must not lose rows
// does, and counted as a timeout. OUTDIR/latency.csv gets row,millis,outcome per row: the
// time from goto to the screenshot.
import { readFileSync, mkdirSync, writeFileSync } from 'node:fs';
import puppeteer from 'puppeteer-core';
import sharp from 'sharp';

const [listFile, outDir, poolArg, waitArg, afterArg, timeoutArg] = process.argv.slice(2);
const pool = Number(poolArg || 4);
const waitUntil = waitArg || 'networkidle0';
const after = Number(afterArg || 0);
const timeout = Number(timeoutArg || 30000);
const urls = readFileSync(listFile, 'utf8').split('\n').filter(Boolean);
mkdirSync(outDir, { recursive: true });

const browser = await puppeteer.launch({
  executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
  headless: true,
  // A screenshot asked for while the page navigates again (a late meta refresh) can hang:
  // end it as that row's error instead of Puppeteer's three minutes.
  protocolTimeout: Math.max(15000, timeout),
  args: ['--no-sandbox', '--disable-gpu', '--disable-background-networking'],
});

let next = 0;
let failures = 0;
const latency = [];
async function worker() {
  const context = await browser.createBrowserContext();
  const page = await context.newPage();
  await page.setViewport({ width: 800, height: 600 });
  while (next < urls.length) {
    const row = next++;
    const start = performance.now();
    let outcome = 'ok';
    try {
      try {
        await page.goto(urls[row], { waitUntil, timeout });
      } catch (error) {
        if (error.name !== 'TimeoutError') throw error;
        outcome = 'timeout';
      }
      if (after > 0) await new Promise((resolve) => setTimeout(resolve, after));
      const png = await page.screenshot({ type: 'png' });
      latency[row] = `${row + 1},${Math.round(performance.now() - start)},${outcome}`;
      await sharp(png).resize(200, 150, { fit: 'fill' }).jpeg({ quality: 90 })
        .toFile(`${outDir}/row${row + 1}.jpg`);
    } catch (error) {
      failures++;
      latency[row] = `${row + 1},,error`;
      console.error(`row ${row + 1}: ${error.message}`);
    }
  }
  await context.close();
}

await Promise.all(Array.from({ length: pool }, worker));
await browser.close();
writeFileSync(`${outDir}/latency.csv`, `row,millis,outcome\n${latency.join('\n')}\n`);
process.exitCode = failures ? 1 : 0;
