// The page and the live feed (serve --feed): the status bar says the feed is
// receiving, its records a second and the age of its last record; the token
// controls show the fed values with a note that the feed sets them; two
// seconds after the last record the feed shows stopped, the notes go, and a
// value set from the controls stays.

import assert from 'node:assert/strict';
import dgram from 'node:dgram';
import {after, before, test} from 'node:test';

import {startServer} from './support/bench_server.mjs';
import {openBrowser} from './support/browser.mjs';
import {openLivePanel, pagePainted, until} from './support/live_page.mjs';
import {shippedModules, shippedPanel} from './support/paths.mjs';

let server;
let browser;
let page;
let feedPort;
const socket = dgram.createSocket('udp4');

before(async () => {
  server = await startServer({panel: shippedPanel, gauges: [shippedModules], feed: true});
  feedPort = Number((await server.get('/api/feed')).address.split(':').pop());
  browser = await openBrowser();
  ({page} = await openLivePanel(browser, server));
  // The airspeed indicator's tokens shown.
  await page.evaluate(() => {
    for (const group of document.querySelectorAll('details.token-group')) group.open = true;
  });
});
after(async () => {
  socket.close();
  await browser?.close();
  await server?.stop();
});

const send = (text) => new Promise((resolve, reject) =>
  socket.send(text, feedPort, '127.0.0.1', (error) => (error ? reject(error) : resolve())));
const statusText = () => page.locator('#feed-status').textContent();
const airspeedField = () => page.locator('.token-value[data-token="0x3D"]').first();

test('while the feed runs the controls show its values and say they are fed; when it stops they are the user\'s', async () => {
  // Records keep coming, as FlightGear sends them, until the feed is seen running.
  let sending = true;
  const sender = (async () => {
    for (let record = 0; sending; record += 1) {
      await send(`airspeed=${record % 2 ? 97 : 97.5},altitude=3000\n`);
      await new Promise((resolve) => setTimeout(resolve, 100));
    }
  })();
  try {
    await page.waitForFunction(() => /^feed: receiving · \d+ records\/s · last \d+\.\d s ago$/.test(
        document.getElementById('feed-status').textContent));
    await page.waitForFunction(() => ['97', '97.5'].includes(
        document.querySelector('.token-value[data-token="0x3D"]').value));
    const row = page.locator('.token-row', {has: airspeedField()}).first();
    await row.locator('.fed-note').waitFor();
    assert.match(await row.locator('.fed-note').textContent(), /^Fed from UDP 127\.0\.0\.1:\d+: the feed sets this/);
    // A token the feed does not send has no note.
    const rpmRow = page.locator('.token-row', {has: page.locator('.token-value[data-token="0x186"]')}).first();
    assert.equal(await rpmRow.locator('.fed-note').count(), 0);
  } finally {
    sending = false;
    await sender;
  }

  await page.waitForFunction(() => document.getElementById('feed-status').textContent.startsWith('feed: stopped'),
                             null, {timeout: 60_000});
  assert.match(await statusText(), /^feed: stopped · last \d+\.\d s ago$/);
  await page.locator('.fed-note').first().waitFor({state: 'detached'});
  await airspeedField().fill('61');
  await airspeedField().press('Enter');
  await until('the airspeed set from its control', async () => (await server.get('/api/state')).tokens['0x3D'] === 61);
  // The stopped feed takes nothing back.
  await pagePainted(page, server);
  assert.equal((await server.get('/api/state')).tokens['0x3D'], 61);
});
