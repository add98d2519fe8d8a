// What the page says and draws in the corners a designer meets: the
// timeline's errors and speed, a control the timeline takes back, the page's
// icon, and the overlays' calibration labels and needle circles.

import assert from 'node:assert/strict';
import path from 'node:path';
import {after, before, describe, test} from 'node:test';

import {canvasPixels, closeLivePanel, moduleNamed, openShippedLivePanel, pagePainted, pixelAt, placeOf, until}
    from './support/live_page.mjs';
import {sourceRoot} from './support/paths.mjs';

const circuit = path.join(sourceRoot, 'scenarios', 'circuit.csv');

describe('the page\'s details', () => {
  let server;
  let browser;
  let page;
  let panel;
  const failedRequests = [];
  const consoleErrors = [];

  before(async () => {
    ({server, browser, page, panel} = await openShippedLivePanel());
    page.on('console', (message) => message.type() === 'error' && consoleErrors.push(message.text()));
    page.on('response', (response) => response.status() >= 400 && failedRequests.push(response.url()));
    await page.reload();
    await pagePainted(page, server);
  });
  after(() => closeLivePanel({server, browser}));

  test('the page asks for nothing the server lacks, its icon included', async () => {
    const icon = await fetch(`${server.origin}/favicon.ico`);
    assert.equal(icon.status, 200);
    assert.match(icon.headers.get('content-type'), /^image\//);
    const linked = await page.locator('link[rel=icon]').getAttribute('href');
    assert.equal((await fetch(server.origin + linked)).status, 200, linked);
    assert.deepEqual(failedRequests, []);
    assert.deepEqual(consoleErrors, []);
  });

  test('the speed shown is the server\'s before any timeline is loaded', async () => {
    const {playback} = await server.get('/api/state');
    assert.equal(playback.loaded, false);
    assert.equal(Number(await page.locator('#timeline-speed').inputValue()), playback.speed);
  });

  test('a timeline that cannot be read says why until a good one loads', async () => {
    const status = page.locator('#status');
    await page.locator('#timeline-file').setInputFiles(
        {name: 'broken.csv', mimeType: 'text/csv', buffer: Buffer.from('time,airspeed\n0,fast\n')});
    await until('the reader\'s error', async () => (await status.textContent()).includes('broken.csv:2'));
    assert.equal(await status.evaluate((node) => node.classList.contains('error')), true);
    // Beside the file's picker too, where a drawer covering the status bar leaves it in sight.
    assert.match(await page.locator('#timeline-error').textContent(), /broken\.csv:2/);

    await page.locator('#timeline-file').setInputFiles(circuit);
    await until('the circuit loaded', async () => (await server.get('/api/state')).playback.name === 'circuit.csv');
    await until('the error gone', async () => (await status.textContent()) === '');
    assert.equal(await page.locator('#timeline-error').isVisible(), false);
    assert.equal(await status.evaluate((node) => node.classList.contains('error')), false);
  });

  test('a control moved while the timeline sets its token says why it goes back', async () => {
    const {playback} = await server.get('/api/state');
    assert.ok(playback.loaded && playback.tokens.includes('0x3D'), JSON.stringify(playback));
    const group = page.locator('details.token-group[data-module="Tarvon_Airspeed"]');
    await group.evaluate((details) => (details.open = true));
    const row = group.locator('.token-row', {has: page.locator('input[data-token="0x3D"]')});
    const note = row.locator('.driven-note');
    assert.equal(await note.isVisible(), false, 'the note shows before anything was moved');
    await row.locator('input[type=range]').press('End');
    await note.waitFor({state: 'visible'});
    assert.match(await note.textContent(), /circuit\.csv.*Unload/);

    await page.locator('#timeline-eject').click();
    await note.waitFor({state: 'hidden'});
  });

  test('calibration labels never cover each other, on any gauge of the panel', async () => {
    const needled = panel.modules.filter((module) =>
      module.elements.some((element) => element.kind === 'needle' && element.calibration?.length));
    assert.ok(needled.some(({name}) => name === 'Tarvik_Altimeter'), 'no calibrated needle in the altimeter');
    const faults = await page.evaluate(async (modules) => {
      const {calibrationLabels, calibrationPoints} = await import('/page/overlays.js');
      const context = new OffscreenCanvas(1, 1).getContext('2d');
      context.font = '11px "DejaVu Sans", sans-serif';
      const found = [];
      for (const module of modules) {
        const points = calibrationPoints(module);
        const labels = calibrationLabels(context, points, 1);
        const values = labels.flatMap((label) => label.text.split(' / '));
        if (values.length !== points.length) found.push(`${module.name}: ${values.length} of ${points.length} values`);
        labels.forEach((a, index) => labels.slice(index + 1).forEach((b) => {
          if (a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height) {
            found.push(`${module.name}: "${a.text}" over "${b.text}"`);
          }
        }));
      }
      return found;
    }, needled);
    assert.deepEqual(faults, []);
  });

  test('the element-box overlay draws the circle a needle can sweep, not its square', async () => {
    const place = placeOf(panel, 'Tarvon_Airspeed');
    const module = moduleNamed(panel, 'Tarvon_Airspeed');
    const needle = module.elements.find((element) => element.kind === 'needle');
    const box = await page.evaluate(async (element) => {
      const {elementBox} = await import('/page/elements.js');
      return elementBox(element, null);
    }, needle);
    const centre = {x: box.x + box.width / 2, y: box.y + box.height / 2};
    const radius = box.width / 2;
    assert.ok(box.y > 2 && box.x > 2, `the circle leaves the gauge: ${JSON.stringify(box)}`);

    await pagePainted(page, server);
    const without = await canvasPixels(page, place.id);
    await page.locator('input[data-overlay="elementBoxes"]').check();
    await pagePainted(page, server);
    const withOverlay = await canvasPixels(page, place.id);
    await page.locator('input[data-overlay="elementBoxes"]').uncheck();
    const changed = ({x, y}) => {
      const a = pixelAt(without, x, y);
      const b = pixelAt(withOverlay, x, y);
      return a.some((value, channel) => Math.abs(value - b[channel]) > 40);
    };
    // On the circle at its top and left; not in the square's corners beyond it.
    const onCircle = [{x: centre.x, y: centre.y - radius + 1}, {x: centre.x - radius + 1, y: centre.y}];
    for (const spot of onCircle) assert.ok(changed(spot), `nothing drawn on the circle at ${JSON.stringify(spot)}`);
    const corner = {x: box.x + 2, y: box.y + 2};
    assert.ok(!changed(corner), `drawn in the square's corner at ${JSON.stringify(corner)}`);
  });
});
