// The page follows the panel as it changes under it: a module file replaced
// on disk is reloaded, and a module whose worker dies is shown failed while
// the other gauges go on. Each case serves a copy of the panel and modules
// of its own.

import assert from 'node:assert/strict';
import {copyFileSync, cpSync, mkdtempSync, readdirSync, renameSync, rmSync} from 'node:fs';
import {tmpdir} from 'node:os';
import path from 'node:path';
import {afterEach, beforeEach, describe, test} from 'node:test';

import {childProcesses, startServer} from './support/bench_server.mjs';
import {openBrowser} from './support/browser.mjs';
import {canvasPixels, openLivePanel, until} from './support/live_page.mjs';
import {shippedModules, shippedPanel} from './support/paths.mjs';

// Pixels of a failed gauge's placeholder: its crossed red frame.
function redShare(pixels) {
  let red = 0;
  for (let index = 0; index < pixels.data.length; index += 4) {
    const [r, g, b, a] = pixels.data.slice(index, index + 4);
    if (a > 200 && r > 180 && g < 80 && b < 80) red += 1;
  }
  return red / (pixels.width * pixels.height);
}

describe('the page follows the panel', () => {
  let folder;
  let server;
  let browser;
  let page;
  let panel;

  beforeEach(async () => {
    folder = mkdtempSync(path.join(tmpdir(), 'gauge-page-panel-'));
    cpSync(path.dirname(shippedPanel), path.join(folder, 'panel'), {recursive: true});
    cpSync(shippedModules, path.join(folder, 'gauges'), {recursive: true, filter: (source) =>
      source === shippedModules || source.endsWith('.gau')});
    server = await startServer({panel: path.join(folder, 'panel', 'panel.cfg'), gauges: [path.join(folder, 'gauges')]});
    browser = await openBrowser();
    ({page, panel} = await openLivePanel(browser, server));
  });
  afterEach(async () => {
    await browser?.close();
    await server?.stop();
    rmSync(folder, {recursive: true, force: true});
  });

  const placeOf = (module) => panel.places.find((place) => place.module === module);

  test('a module file replaced on disk is reloaded and painted anew', async () => {
    const place = placeOf('Tarvon_Airspeed');
    const before = await canvasPixels(page, place.id);
    // The wheeled variant's airspeed gauge, under the name of the one the panel shows.
    const gauges = path.join(folder, 'gauges');
    copyFileSync(path.join(gauges, 'Tarvon_AirspeedWheeled.gau'), path.join(gauges, 'replacement.tmp'));
    renameSync(path.join(gauges, 'replacement.tmp'), path.join(gauges, 'Tarvon_Airspeed.gau'));

    await until('the page to paint the replaced module', async () => {
      const after = await canvasPixels(page, place.id);
      if (after.width !== before.width || after.height !== before.height) return true;
      const changed = after.data.filter((value, index) => Math.abs(value - before.data[index]) > 40).length;
      return changed > 1000;
    }, 30_000);
    assert.equal(redShare(await canvasPixels(page, place.id)), 0, 'the reloaded gauge is shown as failed');
    assert.deepEqual(page.problems, []);
  });

  test('a module whose worker dies is shown failed while the others run', async () => {
    const victim = 'Tarvik_Oil';
    const workers = childProcesses(server.pid).filter(({commandLine}) => commandLine.includes(victim));
    assert.equal(workers.length, 1, `the workers: ${JSON.stringify(childProcesses(server.pid))}`);
    process.kill(workers[0].pid, 'SIGKILL');

    const row = page.locator(`.module[data-module="${victim}"]`);
    await until('the module listed as failed', async () => (await row.getAttribute('class')).includes('failed'));
    assert.notEqual(await row.locator('.module-error').textContent(), '');
    await until('the placeholder', async () => redShare(await canvasPixels(page, placeOf(victim).id)) > 0.005);

    // The others still answer: a token moves the airspeed gauge.
    const airspeed = placeOf('Tarvon_Airspeed');
    const before = await canvasPixels(page, airspeed.id);
    await server.post('/api/tokens', {'0x3D': 160});
    await until('the airspeed gauge to move', async () => {
      const after = await canvasPixels(page, airspeed.id);
      return after.data.filter((value, index) => Math.abs(value - before.data[index]) > 40).length > 200;
    });

    // Restart brings it back.
    await row.locator('button', {hasText: 'Restart'}).click();
    await until('the module running again', async () => !(await row.getAttribute('class')).includes('failed'));
    await until('its gauge painted again', async () =>
      redShare(await canvasPixels(page, placeOf(victim).id)) === 0);
  });
});
