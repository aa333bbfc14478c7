// The Puppeteer peer of bench/batch_bench.sh: captures every URL of a list with Debian's
// chromium, a pool of pages each in its own browser context, waiting as Puppeteer users do
// (networkidle0), and writes a 200x150 JPEG (quality 90) per row with sharp.
//   node capture.mjs URLS.txt OUTDIR [POOL]
import { readFileSync, mkdirSync } from 'node:fs';
import puppeteer from 'puppeteer-core';
import sharp from 'sharp';

const [listFile, outDir, poolArg] = process.argv.slice(2);
const pool = Number(poolArg || 4);
const urls = readFileSync(listFile, 'utf8').split('\n').filter(Boolean);
mkdirSync(outDir, { recursive: true });

const browser = await puppeteer.launch({
  executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
  headless: true,
  args: ['--no-sandbox', '--disable-gpu', '--disable-background-networking'],
});

let next = 0;
let failures = 0;
async function worker() {
  const context = await browser.createBrowserContext();
  const page = await context.newPage();
  await page.setViewport({ width: 800, height: 600 });
  while (next < urls.length) {
    const row = next++;
    try {
      await page.goto(urls[row], { waitUntil: 'networkidle0', timeout: 30000 });
      const png = await page.screenshot({ type: 'png' });
      await sharp(png).resize(200, 150, { fit: 'fill' }).jpeg({ quality: 90 })
        .toFile(`${outDir}/row${row + 1}.jpg`);
    } catch (error) {
      failures++;
      console.error(`row ${row + 1}: ${error.message}`);
    }
  }
  await context.close();
}

await Promise.all(Array.from({ length: pool }, worker));
await browser.close();
process.exitCode = failures ? 1 : 0;
