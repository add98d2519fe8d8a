// The page follows the panel as it changes under it: a module file replaced
// on disk is reloaded, and a module whose worker dies is shown failed while
// the other gauges go on. Each case serves a copy of the panel and modules
// of its own.

import assert from 'node:assert/strict';
import {copyFileSync, cpSync, lstatSync, mkdirSync, mkdtempSync, readdirSync, renameSync, rmSync} from 'node:fs';
import {tmpdir} from 'node:os';
import path from 'node:path';
import {afterEach, beforeEach, describe, test} from 'node:test';

import {childProcesses, startServer} from './support/bench_server.mjs';
import {openBrowser} from './support/browser.mjs';
import {canvasPixels, openLivePanel, pixelAt, placeOf, until} from './support/live_page.mjs';
import {shippedModules, shippedPanel} from './support/paths.mjs';

// Whether a gauge's canvas shows the placeholder of a gauge that cannot be
// shown: its red frame reaches the corners, where no round gauge paints.
function showsPlaceholder(pixels) {
  const corners = [[1, 1], [pixels.width - 2, 1], [1, pixels.height - 2], [pixels.width - 2, pixels.height - 2]];
  return corners.every(([x, y]) => {
    const [r, g, b, a] = pixelAt(pixels, x, y);
    return a > 200 && r > 180 && g < 80 && b < 80;
  });
}

describe('the page follows the panel', () => {
  let folder;
  let server;
  let browser;
  let page;
  let panel;

  beforeEach(async () => {
    // Real copies, never links: the test replaces files here.
    folder = mkdtempSync(path.join(tmpdir(), 'gauge-page-panel-'));
    cpSync(path.dirname(shippedPanel), path.join(folder, 'panel'), {recursive: true, dereference: true});
    mkdirSync(path.join(folder, 'gauges'));
    for (const name of readdirSync(shippedModules).filter((file) => file.endsWith('.gau'))) {
      copyFileSync(path.join(shippedModules, name), path.join(folder, 'gauges', name));
    }
    server = await startServer({panel: path.join(folder, 'panel', 'panel.cfg'), gauges: [path.join(folder, 'gauges')]});
    browser = await openBrowser();
    ({page, panel} = await openLivePanel(browser, server));
  });
  afterEach(async () => {
    await browser?.close();
    await server?.stop();
    rmSync(folder, {recursive: true, force: true});
  });

  test('a module file replaced on disk is reloaded and painted anew', async () => {
    const place = placeOf(panel, 'Tarvon_Airspeed');
    const before = await canvasPixels(page, place.id);
    // The wheeled variant's airspeed gauge, under the name of the one the panel shows.
    const gauges = path.join(folder, 'gauges');
    assert.ok(lstatSync(path.join(gauges, 'Tarvon_Airspeed.gau')).isFile(), 'the module to replace is no copy');
    copyFileSync(path.join(gauges, 'Tarvon_AirspeedWheeled.gau'), path.join(gauges, 'replacement.tmp'));
    renameSync(path.join(gauges, 'replacement.tmp'), path.join(gauges, 'Tarvon_Airspeed.gau'));

    await until('the page to paint the replaced module', async () => {
      const after = await canvasPixels(page, place.id);
      if (after.width !== before.width || after.height !== before.height) return true;
      const changed = after.data.filter((value, index) => Math.abs(value - before.data[index]) > 40).length;
      return changed > 1000;
    });
    assert.equal(showsPlaceholder(await canvasPixels(page, place.id)), false, 'the reloaded gauge is shown as failed');
    assert.deepEqual(page.problems, []);
  });

  test('a module whose worker dies is shown failed while the others run', async () => {
    // The workers do not say which module each holds: one of them is killed,
    // and the server says which module failed.
    const [worker] = childProcesses(server.pid).filter(({name}) => name === 'gauge-worker');
    assert.ok(worker, `no worker among ${JSON.stringify(childProcesses(server.pid))}`);
    process.kill(worker.pid, 'SIGKILL');
    const failed = await until('the server to see a module fail', async () => {
      const names = (await server.get('/api/state')).modules.filter(({state}) => state !== 'running');
      return names.length ? names.map(({name}) => name) : null;
    });
    assert.equal(failed.length, 1, `failed: ${failed}`);
    const victim = failed[0];

    const row = page.locator(`.module[data-module="${victim}"]`);
    await until('the module listed as failed', async () => (await row.getAttribute('class')).includes('failed'));
    assert.notEqual(await row.locator('.module-error').textContent(), '');
    await until('its placeholder', async () => showsPlaceholder(await canvasPixels(page, placeOf(panel, victim).id)));

    // The others still run: a token moves another needle.
    const [module, token, value] = victim === 'Tarvon_Airspeed' ? ['Tarvik_Altimeter', '0x4A', 7200] :
        ['Tarvon_Airspeed', '0x3D', 160];
    const other = placeOf(panel, module);
    const before = await canvasPixels(page, other.id);
    await server.post('/api/tokens', {[token]: value});
    await until(`${module} to move`, async () => {
      const after = await canvasPixels(page, other.id);
      return after.data.filter((channel, index) => Math.abs(channel - before.data[index]) > 40).length > 200;
    });
    const others = panel.places.filter((place) => place.module !== victim);
    for (const place of others) {
      assert.equal(showsPlaceholder(await canvasPixels(page, place.id)), false, `${place.module} shown failed`);
    }

    // Restart brings it back.
    await row.locator('button', {hasText: 'Restart'}).click();
    await until('the module running again', async () => !(await row.getAttribute('class')).includes('failed'));
    await until('its gauge painted again', async () =>
      !showsPlaceholder(await canvasPixels(page, placeOf(panel, victim).id)));
  });
});
