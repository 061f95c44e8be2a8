// Opens a built gallery in Debian's chromium and walks it as a visitor would:
// every picture on every page visited must have loaded, a thumbnail leads to
// its view page, and the forward, back and overview links lead where they
// should. Usage: node check-gallery.mjs OUTPUT-FOLDER PICTURE-COUNT PER-PAGE
import { chromium } from 'playwright-core';
import path from 'node:path';

const [outputFolder, countText, perPageText] = process.argv.slice(2);
const pictureCount = Number(countText);
const perPage = Number(perPageText);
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
try {
  const page = await browser.newPage();
  // A gallery lives on its own: anything that is not a local file is a fault.
  await page.route(/^(?!file:)/, (route) => {
    failures++;
    console.error('FAIL: the gallery reached outside: ' + route.request().url());
    return route.abort();
  });

  async function open(relative) {
    await page.goto(url(relative), { waitUntil: 'load' });
  }

  // Every <img> (the parser makes <image> into <img> too) has loaded.
  async function checkPicturesLoaded(where) {
    const broken = await page.$$eval('img', (pictures) =>
      pictures.filter((p) => !(p.complete && p.naturalWidth > 0)).map((p) => p.getAttribute('src')));
    const total = await page.$$eval('img', (pictures) => pictures.length);
    check(total > 0, `${where}: no pictures at all`);
    check(broken.length === 0, `${where}: pictures not loaded: ${broken.join(', ')}`);
  }

  async function clickPicture(source) {
    const link = page.locator(`a:has(img[src$="${source}"])`).first();
    check(await link.count() === 1, `no link around ${source} on ${page.url()}`);
    await Promise.all([page.waitForEvent('load'), link.click()]);
  }

  function expectAt(relative) {
    check(page.url() === url(relative), `expected ${relative}, at ${page.url()}`);
  }

  // Every overview page: thumbnails and page-number pictures loaded; the
  // next page's number leads to it.
  for (let p = 0; p < pageCount; p++) {
    await open(`html/vorsch${p}.html`);
    await checkPicturesLoaded(`overview ${p}`);
    const thumbnails = await page.$$eval('img[src*="imgklein"]', (pictures) => pictures.length);
    const expected = Math.min(perPage, pictureCount - p * perPage);
    check(thumbnails === expected, `overview ${p}: ${thumbnails} thumbnails, expected ${expected}`);
    if (p + 1 < pageCount) {
      await clickPicture(`seite${p + 1}.jpg`);
      expectAt(`html/vorsch${p + 1}.html`);
    }
  }

  // A thumbnail leads to its view page.
  const second = Math.min(1, pictureCount - 1);
  await open('html/vorsch0.html');
  await clickPicture(`imgklein${second}.jpg`);
  expectAt(`bilder/view${second}.html`);

  // Every view page: its picture loaded, arrows and overview link right.
  for (let i = 0; i < pictureCount; i++) {
    await open(`bilder/view${i}.html`);
    await checkPicturesLoaded(`view ${i}`);
    const hasForward = await page.locator('a:has(img[src="vor.gif"])').count();
    const hasBack = await page.locator('a:has(img[src="zurueck.gif"])').count();
    check(hasForward === (i < pictureCount - 1 ? 1 : 0), `view ${i}: forward arrows ${hasForward}`);
    check(hasBack === (i > 0 ? 1 : 0), `view ${i}: back arrows ${hasBack}`);
    if (i < pictureCount - 1) {
      await clickPicture('vor.gif');
      expectAt(`bilder/view${i + 1}.html`);
      await open(`bilder/view${i}.html`);
      await clickPicture(`img${i}.jpg`); // the picture itself leads on
      expectAt(`bilder/view${i + 1}.html`);
      await open(`bilder/view${i}.html`);
    }
    if (i > 0) {
      await clickPicture('zurueck.gif');
      expectAt(`bilder/view${i - 1}.html`);
      await open(`bilder/view${i}.html`);
    }
    await clickPicture('vorsch.gif');
    expectAt(`html/vorsch${Math.floor(i / perPage)}.html`);
  }
} finally {
  await browser.close();
}
if (failures) {
  console.error(`${failures} check(s) failed`);
  process.exit(1);
}
console.log(`gallery of ${pictureCount} pictures on ${pageCount} pages: every check passed`);
