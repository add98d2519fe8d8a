// The live page on the shipped aircraft panel, in a real browser against the
// real server: what a designer sees and does.

import assert from 'node:assert/strict';
import {after, before, describe, test} from 'node:test';

import {startServer} from './support/bench_server.mjs';
import {openBrowser} from './support/browser.mjs';
import {canvasPixels, closeLivePanel, moduleNamed, openShippedLivePanel, pagePainted, pixelAt, placeOf, until,
        waitForPanelShown} from './support/live_page.mjs';
import {shippedModules, shippedPanel} from './support/paths.mjs';

const point = ([x, y]) => ({x, y});

describe('the live panel', () => {
  let server;
  let browser;
  let page;
  let panel;

  before(async () => ({server, browser, page, panel} = await openShippedLivePanel()));
  after(() => closeLivePanel({server, browser}));

  const placeState = async (id) => (await server.get('/api/state')).places.find((place) => place.id === id);

  test('every gauge of the panel is painted in its box', async () => {
    assert.ok(panel.places.length > 0, 'the panel has no gauge');
    for (const place of panel.places) {
      const box = await page.locator(`canvas.gauge[data-place="${place.id}"]`).boundingBox();
      assert.ok(box && box.width > 0 && box.height > 0, `place ${place.id} (${place.module}) has no box on the page`);
      const pixels = await canvasPixels(page, place.id);
      const opaque = pixels.data.filter((value, index) => index % 4 === 3 && value > 0).length;
      assert.ok(opaque > pixels.width * pixels.height * 0.05,
                `place ${place.id} (${place.module}) shows almost nothing: ${opaque} pixels`);
    }
    assert.deepEqual(page.problems, []);
  });

  test('a token\'s field and slider turn the needle to the angle the bench reports, on the canvas too',
       async () => {
    const place = placeOf(panel, 'Tarvon_Airspeed');
    const module = moduleNamed(panel, 'Tarvon_Airspeed');
    const needleIndex = module.elements.findIndex((element) => element.kind === 'needle');
    const needle = module.elements[needleIndex];
    const pivot = point(needle.position);

    const group = page.locator('details.token-group[data-module="Tarvon_Airspeed"]');
    await group.evaluate((details) => (details.open = true));
    const field = group.locator('input.token-value[data-token="0x3D"]');
    const slider = group.locator('input[type=range][data-token="0x3D"]');
    const angleAt = async (knots, set) => {
      await set();
      await until(`the token at ${knots} knots`, async () => (await server.get('/api/state')).tokens['0x3D'] === knots);
      await pagePainted(page, server);
      const state = await placeState(place.id);
      return {angle: state.elements[needleIndex].angle, pixels: await canvasPixels(page, place.id)};
    };
    // The field takes a reading; the slider's End key its catalogue maximum, 200 knots.
    const slow = await angleAt(40, async () => {
      await field.fill('40');
      await field.press('Enter');
    });
    const fast = await angleAt(200, () => slider.press('End'));
    assert.ok(Math.abs(fast.angle - slow.angle) > 30, `angles ${slow.angle} and ${fast.angle}`);

    // Along each reported angle, a pixel well out on the needle changed
    // between the two readings; opposite the first nothing did.
    const along = (angle, radius) => ({x: pivot.x + radius * Math.sin((angle * Math.PI) / 180),
                                       y: pivot.y - radius * Math.cos((angle * Math.PI) / 180)});
    const changed = ({x, y}) => {
      const a = pixelAt(slow.pixels, x, y);
      const b = pixelAt(fast.pixels, x, y);
      return a.some((value, channel) => Math.abs(value - b[channel]) > 40);
    };
    // (a needle passing over a painted figure of its own colour changes nothing there).
    const radii = [30, 40, 50, 60, 70];
    for (const angle of [slow.angle, fast.angle]) {
      const moved = radii.filter((radius) => changed(along(angle, radius)));
      assert.ok(moved.length >= 4, `at ${angle}° only radii ${moved} moved`);
    }
    assert.ok(!changed(along(slow.angle + 180, 60)), 'pixels changed opposite the needle');
  });

  test('a token field takes numbers, nan and inf, and refuses anything else without sending it', async () => {
    const group = page.locator('details.token-group[data-module="Tarvon_Airspeed"]');
    await group.evaluate((details) => (details.open = true));
    const field = group.locator('input.token-value[data-token="0x3D"]');
    const cases = [
      {typed: '1e2', sent: 100},
      {typed: 'nan', sent: 'nan'},
      {typed: ' INF ', sent: 'inf'},
      {typed: '-inf', sent: '-inf'},
      {typed: '-12.5', sent: -12.5},
      {typed: 'fast', sent: null},
      {typed: '12knots', sent: null},
      {typed: '', sent: null},
    ];
    for (const {typed, sent} of cases) {
      await server.post('/api/tokens', {'0x3D': 55});
      await field.fill(typed);
      await field.press('Enter');
      if (sent === null) {
        assert.equal(await field.evaluate((node) => node.classList.contains('invalid')), true, typed);
        await page.waitForTimeout(300);
        assert.equal((await server.get('/api/state')).tokens['0x3D'], 55, `"${typed}" was sent`);
      } else {
        await until(`"${typed}" sent as ${sent}`, async () => (await server.get('/api/state')).tokens['0x3D'] === sent);
      }
    }
    await field.blur();
  });

  test('clicking the fuel selector\'s REAR sector logs 0x101A6 and turns the handle', async () => {
    const place = placeOf(panel, 'Tarvik_FuelSelector');
    const module = moduleNamed(panel, 'Tarvik_FuelSelector');
    // REAR is the sector on the right.
    const rear = module.click_areas.reduce((best, area) => (area.box[0] > best.box[0] ? area : best));
    const [x, y, width, height] = rear.box;
    const before = await canvasPixels(page, place.id);
    const canvas = page.locator(`canvas.gauge[data-place="${place.id}"]`);
    const shown = await canvas.boundingBox();
    await canvas.click({position: {x: ((x + width / 2) / module.size.width) * shown.width,
                                   y: ((y + height / 2) / module.size.height) * shown.height}});
    await page.locator('#key-log tr[data-event="0x101A6"]').first().waitFor();
    const row = await page.locator('#key-log tr[data-event="0x101A6"]').first().textContent();
    assert.match(row, /Tarvik_FuelSelector/);
    const icon = module.elements.findIndex((element) => element.kind === 'icon');
    await until('the handle on REAR', async () => (await placeState(place.id)).elements[icon].picture === 0x1103);
    await pagePainted(page, server);
    const after = await canvasPixels(page, place.id);
    const moved = after.data.filter((value, index) => Math.abs(value - before.data[index]) > 40).length;
    assert.ok(moved > 500, `the handle's picture hardly changed: ${moved} channel values`);
  });

  test('hovering a gauge shows its tooltip, and a hand over a click area', async () => {
    const cases = [
      {module: 'Tarvon_Airspeed', at: (module) => ({x: module.size.width / 2, y: module.size.height / 2}),
       cursor: 'auto'},
      {module: 'Tarvik_Altimeter', at: (module) => {
        const [x, y, width, height] = module.click_areas[0].box;
        return {x: x + width / 2, y: y + height / 2};
      }, cursor: 'pointer'},
    ];
    for (const {module: name, at, cursor} of cases) {
      const module = moduleNamed(panel, name);
      const place = placeOf(panel, name);
      const canvas = page.locator(`canvas.gauge[data-place="${place.id}"]`);
      const shown = await canvas.boundingBox();
      const spot = at(module);
      await page.mouse.move(shown.x + (spot.x / module.size.width) * shown.width,
                            shown.y + (spot.y / module.size.height) * shown.height);
      const tooltip = page.locator('#tooltip');
      await tooltip.waitFor({state: 'visible'});
      const area = module.click_areas.find(({box: [x, y, w, h]}) =>
        spot.x >= x && spot.y >= y && spot.x < x + w && spot.y < y + h);
      assert.equal(await tooltip.textContent(), area?.tooltip ?? module.tooltip, name);
      const shownCursor = await canvas.evaluate((node) => getComputedStyle(node).cursor);
      assert.equal(shownCursor, cursor, name);
    }
    await page.mouse.move(0, 0);
  });

  test('the inspector follows the gauge under the pointer, element by element, frame by frame', async () => {
    const hover = async (name) => {
      const canvas = page.locator(`canvas.gauge[data-place="${placeOf(panel, name).id}"]`);
      await canvas.hover();
      await until(`the inspector on ${name}`,
                  async () => (await page.locator('#inspector h3').textContent()).includes(name));
    };
    const angleShown = async (index) =>
      Number(await page.locator('#inspector tbody tr').nth(index).locator('td').nth(3).textContent());
    const place = placeOf(panel, 'Tarvon_Airspeed');
    const module = moduleNamed(panel, 'Tarvon_Airspeed');
    const needle = module.elements.findIndex((element) => element.kind === 'needle');
    await server.post('/api/tokens', {'0x3D': 80});
    await until('the token at 80 knots', async () => (await server.get('/api/state')).tokens['0x3D'] === 80);
    await hover('Tarvon_Airspeed');
    assert.equal(await page.locator('#inspector tbody tr').count(), module.elements.length);
    await pagePainted(page, server);
    const slow = (await placeState(place.id)).elements[needle].angle;
    assert.ok(Math.abs((await angleShown(needle)) - slow) < 1e-3, `the needle's angle: ${slow}`);
    assert.equal(await page.locator('#inspector li, #inspector p.quiet').first().textContent(), 'no faults');

    // A new frame of the same gauge writes its cells into the same table.
    await page.locator('#inspector table').evaluate((table) => (table.dataset.first = 'yes'));
    await server.post('/api/tokens', {'0x3D': 120});
    await until('the token at 120 knots', async () => (await server.get('/api/state')).tokens['0x3D'] === 120);
    await pagePainted(page, server);
    const fast = (await placeState(place.id)).elements[needle].angle;
    assert.ok(fast > slow + 10, `the needle turned from ${slow} to ${fast} only`);
    assert.ok(Math.abs((await angleShown(needle)) - fast) < 1e-3, `the needle's angle: ${fast}`);
    assert.equal(await page.locator('#inspector table').getAttribute('data-first'), 'yes');

    // Another gauge gets a table of its own.
    await hover('Tarvik_Altimeter');
    assert.equal(await page.locator('#inspector tbody tr').count(),
                 moduleNamed(panel, 'Tarvik_Altimeter').elements.length);
    assert.equal(await page.locator('#inspector table').getAttribute('data-first'), null);
    await page.mouse.move(0, 0);
    assert.deepEqual(page.problems, []);
  });

  test('the BARO knob steps the pressure setting and the drum moves', async () => {
    const place = placeOf(panel, 'Tarvik_Altimeter');
    const module = moduleNamed(panel, 'Tarvik_Altimeter');
    await server.post('/api/tokens', {'0x4C': 29.92});
    const drum = module.elements.findIndex((element) => element.kind === 'moving');
    await until('the drum at 29.92', async () => (await placeState(place.id)).elements[drum].values[1] === 29.92);
    await pagePainted(page, server);
    const before = await canvasPixels(page, place.id);

    const [x, y, width, height] = module.click_areas[0].box;
    const canvas = page.locator(`canvas.gauge[data-place="${place.id}"]`);
    const shown = await canvas.boundingBox();
    const spot = {x: ((x + width / 2) / module.size.width) * shown.width,
                  y: ((y + height / 2) / module.size.height) * shown.height};
    for (let click = 0; click < 5; ++click) await canvas.click({position: spot});
    // Each click steps the setting by 0.01 inHg.
    await until('five steps of the pressure setting', async () => {
      const current = await server.get('/api/state');
      return Math.abs(Math.abs(Number(current.tokens['0x4C']) - 29.92) - 0.05) < 1e-6;
    });
    await pagePainted(page, server);
    const after = await canvasPixels(page, place.id);
    const window = point(module.elements[drum].position);
    let moved = 0;
    for (let dy = 0; dy < 30; ++dy) {
      for (let dx = 0; dx < 60; ++dx) {
        const a = pixelAt(before, window.x + dx, window.y + dy);
        const b = pixelAt(after, window.x + dx, window.y + dy);
        if (a.some((value, channel) => Math.abs(value - b[channel]) > 40)) moved += 1;
      }
    }
    assert.ok(moved > 20, `the drum's figures hardly changed: ${moved} pixels`);
  });

  test('zoom shows the windows at 100 % and 200 % of their design size', async () => {
    const window = panel.windows[0];
    for (const [zoom, factor] of [['1', 1], ['2', 2]]) {
      await page.click(`[data-zoom="${zoom}"]`);
      const box = await page.locator(`.window-surface[data-window="${window.number}"]`).boundingBox();
      assert.ok(Math.abs(box.width - window.width * factor) < 1, `${zoom}: ${box.width}`);
    }
    await page.click('[data-zoom="fit"]');
  });
});

describe('the live panel behind an access token', () => {
  test('the page carries the token of its address on every request, the stream included', async () => {
    const server = await startServer({panel: shippedPanel, gauges: [shippedModules], requireToken: true});
    const browser = await openBrowser();
    try {
      assert.match(server.url, /[?&]token=[0-9a-f]+/);
      const refused = [];
      const page = await browser.newPage();
      page.on('response', (response) => {
        if (response.status() === 403) refused.push(response.url());
      });
      const panel = await server.get('/api/panel');
      await page.goto(server.url);
      await waitForPanelShown(page, panel);
      assert.deepEqual(refused, []);
      assert.equal(await page.locator('#connection').textContent(), 'live');

      // Without it, the server refuses the page.
      const bare = new URL(server.url);
      bare.search = '';
      assert.equal((await fetch(bare)).status, 403);
    } finally {
      await browser.close();
      await server.stop();
    }
  });
});
