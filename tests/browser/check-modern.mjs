// Opens a gallery of the modern design in Debian's chromium as a phone
// (390 x 844, three device pixels per CSS pixel, touch) and as a desktop
// (1280 x 900) would, and checks what its visitors rely on: no sideways
// scrolling, thumbnails large enough to see and links large enough to tap,
// the 2x pictures on sharp screens, pictures below the fold not fetched
// before they come near, arrow keys, captions from the pictures' own titles,
// the root page, and no serious or critical finding of axe-core.
// Usage: node check-modern.mjs OUTPUT-FOLDER PICTURE-COUNT PER-PAGE TITLED-PICTURE TITLE
import { chromium } from 'playwright-core';
import { createRequire } from 'node:module';
import path from 'node:path';

const require = createRequire(import.meta.url);
const axePath = require.resolve('axe-core/axe.min.js');

const [outputFolder, countText, perPageText, titledText, title] = process.argv.slice(2);
const pictureCount = Number(countText);
const perPage = Number(perPageText);
const titled = Number(titledText);
const pageCount = Math.floor((pictureCount - 1) / perPage) + 1;
const url = (relative) => 'file://' + path.resolve(outputFolder, relative);

let failures = 0;
function check(condition, message) {
  if (!condition) {
    failures++;
    console.error('FAIL: ' + message);
  }
}

const browser = await chromium.launch({
  executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
  args: ['--headless', '--no-sandbox', '--disable-gpu', '--disable-background-networking',
         '--disable-component-update', '--disable-sync', '--no-first-run', '--disable-quic'],
});

const devices = {
  phone: { viewport: { width: 390, height: 844 }, deviceScaleFactor: 3, isMobile: true, hasTouch: true },
  desktop: { viewport: { width: 1280, height: 900 }, deviceScaleFactor: 1 },
};

try {
  for (const [device, options] of Object.entries(devices)) {
    const context = await browser.newContext(options);
    const page = await context.newPage();
    await page.route(/^(?!file:)/, (route) => {
      failures++;
      console.error(`FAIL: ${device}: the gallery reached outside: ${route.request().url()}`);
      return route.abort();
    });
    // Every picture file the page fetched, by name.
    const fetched = new Set();
    page.on('request', (request) => fetched.add(path.basename(new URL(request.url()).pathname)));

    async function open(relative) {
      fetched.clear();
      await page.goto(url(relative), { waitUntil: 'load' });
    }
    function expectAt(relative) {
      check(page.url() === url(relative), `${device}: expected ${relative}, at ${page.url()}`);
    }
    async function noSidewaysScroll(where) {
      const [scrollWidth, innerWidth] = await page.evaluate(
        () => [document.scrollingElement.scrollWidth, window.innerWidth]);
      check(scrollWidth <= innerWidth, `${device} ${where}: ${scrollWidth} px wide in ${innerWidth}`);
      // Laid out at the device's width, not zoomed out from a desktop's.
      check(innerWidth === options.viewport.width, `${device} ${where}: laid out ${innerWidth} px wide`);
    }
    // Links smaller than 44 x 44 CSS pixels, by their text or target.
    async function smallTargets() {
      return page.$$eval('a', (links) => links
        .map((link) => [link, link.getBoundingClientRect()])
        .filter(([, box]) => box.width > 0 && (box.width < 44 || box.height < 44))
        .map(([link, box]) => `${link.getAttribute('href')} ${Math.round(box.width)}x${Math.round(box.height)}`));
    }
    async function axeFindings(where) {
      await page.addScriptTag({ path: axePath });
      const violations = await page.evaluate(async () => (await axe.run(document)).violations
        .map((v) => ({ id: v.id, impact: v.impact, nodes: v.nodes.length })));
      const serious = violations.filter((v) => v.impact === 'serious' || v.impact === 'critical');
      check(serious.length === 0, `${device} ${where}: axe-core: ${JSON.stringify(serious)}`);
    }
    const sharp = options.deviceScaleFactor >= 2;

    // The root page leads to the first overview page.
    await open('index.html');
    await page.waitForURL(url('html/vorsch0.html'), { timeout: 10000 }).catch(() => {});
    expectAt('html/vorsch0.html');

    for (let p = 0; p < pageCount; p++) {
      await open(`html/vorsch${p}.html`);
      const where = `overview ${p}`;
      await noSidewaysScroll(where);
      const small = await smallTargets();
      check(small.length === 0, `${device} ${where}: small tap targets: ${small.join(', ')}`);
      const thumbnails = await page.$$eval('img', (pictures) => pictures.map((img) => ({
        src: img.getAttribute('src'), width: img.getBoundingClientRect().width,
        top: img.getBoundingClientRect().top, lazy: img.loading === 'lazy',
        sized: img.hasAttribute('width') && img.hasAttribute('height'), alt: img.alt,
      })));
      const expected = Math.min(perPage, pictureCount - p * perPage);
      check(thumbnails.length === expected, `${device} ${where}: ${thumbnails.length} thumbnails`);
      for (const t of thumbnails) {
        check(t.lazy && t.sized, `${device} ${where}: ${t.src} not lazy with width and height`);
        check(t.width >= 100, `${device} ${where}: ${t.src} only ${t.width} CSS px wide`);
      }
      // Pictures far below the fold are not fetched until the visitor
      // scrolls near them; then they all arrive, in 2x on a sharp screen.
      const innerHeight = await page.evaluate(() => window.innerHeight);
      const far = thumbnails.filter((t) => t.top > innerHeight * 3);
      for (const t of far) {
        const twin = path.basename(t.src).replace('.jpg', sharp ? '-2x.jpg' : '.jpg');
        check(!fetched.has(twin), `${device} ${where}: ${twin} fetched before it came near`);
      }
      if (p === 0 && device === 'phone')
        check(far.length > 0, `${device}: the first page has no picture far below the fold`);
      await page.evaluate(async () => {
        for (let y = 0; y < document.body.scrollHeight; y += window.innerHeight / 2) {
          window.scrollTo(0, y);
          await new Promise((done) => setTimeout(done, 30));
        }
      });
      await page.waitForFunction(() => [...document.images].every((img) => img.complete && img.naturalWidth > 0),
        null, { timeout: 15000 }).catch(() => {});
      const chosen = await page.$$eval('img', (pictures) => pictures.map((img) => [img.currentSrc, img.complete && img.naturalWidth > 0]));
      for (const [source, loaded] of chosen) {
        check(loaded, `${device} ${where}: ${source} not loaded`);
        check(source.endsWith('-2x.jpg') === sharp, `${device} ${where}: chose ${source}`);
      }
      await axeFindings(where);
    }

    // The titled picture's caption and alt text are its title.
    await open(`bilder/view${titled}.html`);
    const [alt, caption] = await page.evaluate(() =>
      [document.querySelector('figure img').alt, document.querySelector('figcaption').textContent]);
    check(alt === title, `${device}: alt text "${alt}", expected "${title}"`);
    check(caption.startsWith(title), `${device}: caption "${caption}"`);

    // View pages: the picture fits the screen, arrow keys lead on and back.
    for (const i of [0, 1, pictureCount - 1]) {
      await open(`bilder/view${i}.html`);
      const where = `view ${i}`;
      await noSidewaysScroll(where);
      const small = await smallTargets();
      check(small.length === 0, `${device} ${where}: small tap targets: ${small.join(', ')}`);
      const box = await page.evaluate(() => {
        const r = document.querySelector('figure img').getBoundingClientRect();
        return { right: r.right, bottom: r.bottom, width: r.width };
      });
      const viewport = options.viewport;
      check(box.right <= viewport.width && box.bottom <= viewport.height,
        `${device} ${where}: picture reaches ${box.right} x ${box.bottom}`);
      await page.waitForFunction(() => document.querySelector('figure img').complete);
      // As wide as the page says, or as the room there is, whichever twin
      // was chosen: a twin less than twice as wide must not show smaller.
      const shown = await page.evaluate(() => {
        const img = document.querySelector('figure img');
        const figure = img.closest('figure');
        const style = getComputedStyle(figure);
        const room = figure.clientWidth - parseFloat(style.paddingLeft) - parseFloat(style.paddingRight);
        return { width: img.width, wanted: Math.min(Number(img.getAttribute('width')), room) };
      });
      check(Math.abs(shown.width - shown.wanted) <= 1,
        `${device} ${where}: picture shown ${shown.width} px wide, not ${shown.wanted}`);
      const source = await page.evaluate(() => document.querySelector('figure img').currentSrc);
      check(source.endsWith('-2x.jpg') === sharp, `${device} ${where}: chose ${source}`);
      if (i === 1) await axeFindings(where);
      if (i < pictureCount - 1) {
        await Promise.all([page.waitForEvent('load'), page.keyboard.press('ArrowRight')]);
        expectAt(`bilder/view${i + 1}.html`);
        await open(`bilder/view${i}.html`);
      }
      if (i > 0) {
        await Promise.all([page.waitForEvent('load'), page.keyboard.press('ArrowLeft')]);
        expectAt(`bilder/view${i - 1}.html`);
      }
    }
    await context.close();
  }
} finally {
  await browser.close();
}
if (failures) {
  console.error(`${failures} check(s) failed`);
  process.exit(1);
}
console.log(`modern gallery of ${pictureCount} pictures on ${pageCount} pages: every check passed`);
