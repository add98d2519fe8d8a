// The live page loading the shipped aircraft panel while its modules are late
// with their frames, as on a busy machine, where a frame waits no longer than
// its deadline for a module: the page's own requests never meet a refusal,
// and the browser's console stays free of errors.

import assert from 'node:assert/strict';
import {after, before, test} from 'node:test';

import {childProcesses, startServer} from './support/bench_server.mjs';
import {openBrowser} from './support/browser.mjs';
import {until, waitForPanelShown} from './support/live_page.mjs';
import {shippedModules, shippedPanel} from './support/paths.mjs';

let server;
let browser;

before(async () => {
  server = await startServer({panel: shippedPanel, gauges: [shippedModules], frameDeadline: 50});
  browser = await openBrowser();
});
after(async () => {
  await browser?.close();
  await server?.stop();
});

// Every bitmap URL the panel's modules name, as the page fetches them.
const bitmapUrls = (panel) => new Set(panel.modules.flatMap((module) => (module.elements ?? []).flatMap((element) =>
  [element.bitmap, element.mask_window, element.mask_overlay, ...(element.pictures ?? [])].filter(Boolean))));

test('with every module late, the page has each bitmap at its first ask and logs no error', async () => {
  const panel = await server.get('/api/panel');
  const wanted = bitmapUrls(panel);
  assert.ok(wanted.size > 50, `only ${wanted.size} bitmaps`);
  // Stopped workers answer no frame: each module is late from its next frame on, until they go on.
  const workers = childProcesses(server.pid).filter((child) => child.name === 'gauge-worker');
  assert.ok(workers.length > 0, 'no worker');
  const page = await browser.newPage();
  const consoleErrors = [];
  const refused = [];
  const loaded = new Set();
  page.on('console', (message) => {
    if (message.type() === 'error') consoleErrors.push(message.text());
  });
  page.on('response', (response) => {
    const {pathname} = new URL(response.url());
    if (!response.ok()) refused.push(`${response.status()} ${pathname}`);
    else if (wanted.has(pathname)) loaded.add(pathname);
  });
  try {
    for (const worker of workers) process.kill(worker.pid, 'SIGSTOP');
    await until('every module late', async () =>
      (await server.get('/api/state')).modules.every((module) => module.stale || module.state !== 'running'));
    await page.goto(server.url);
    await waitForPanelShown(page, panel);
    // The panel may be shown before its last bitmaps have come.
    await until('every bitmap or a refusal', () => loaded.size === wanted.size || refused.length > 0);
    assert.deepEqual(refused, []);
    assert.deepEqual(consoleErrors, []);
    assert.deepEqual(page.problems, []);
  } finally {
    for (const worker of workers) process.kill(worker.pid, 'SIGCONT');
    await page.close();
  }
});
