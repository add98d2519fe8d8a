// Recording a flight on the live page and playing one back, in a real browser
// against the real server on the shipped aircraft panel.

import assert from 'node:assert/strict';
import {readFileSync} from 'node:fs';
import path from 'node:path';
import {after, before, describe, test} from 'node:test';

import {canvasPixels, closeLivePanel, moduleNamed, openShippedLivePanel, pagePainted, placeOf, until}
    from './support/live_page.mjs';
import {sourceRoot} from './support/paths.mjs';

const circuit = path.join(sourceRoot, 'scenarios', 'circuit.csv');

describe('recording and playing flights', () => {
  let server;
  let browser;
  let page;
  let panel;

  before(async () => ({server, browser, page, panel} = await openShippedLivePanel()));
  after(() => closeLivePanel({server, browser}));

  const downloaded = async (file) => {
    const [download] = await Promise.all([page.waitForEvent('download'),
                                          page.locator(`#record-downloads a[data-download="${file}"]`).click()]);
    return readFileSync(await download.path(), 'utf8');
  };

  test('a slider change and a fuel selector click are recorded, and the downloads read back', async () => {
    await server.post('/api/tokens', {airspeed: 60});
    await page.locator('#record').click();
    await until('recording', async () => (await server.get('/api/state')).recording.active);

    const group = page.locator('details.token-group[data-module="Tarvon_Airspeed"]');
    await group.evaluate((details) => (details.open = true));
    await group.locator('input[type=range][data-token="0x3D"]').press('End');
    await until('the slider\'s 200 knots', async () => (await server.get('/api/state')).tokens['0x3D'] === 200);

    const selector = placeOf(panel, 'Tarvik_FuelSelector');
    const module = moduleNamed(panel, 'Tarvik_FuelSelector');
    const rear = module.click_areas.reduce((best, area) => (area.box[0] > best.box[0] ? area : best));
    const [x, y, width, height] = rear.box;
    const canvas = page.locator(`canvas.gauge[data-place="${selector.id}"]`);
    const shown = await canvas.boundingBox();
    await canvas.click({position: {x: ((x + width / 2) / module.size.width) * shown.width,
                                   y: ((y + height / 2) / module.size.height) * shown.height}});
    await until('the key event recorded', async () => (await server.get('/api/state')).recording.events >= 2);
    await page.locator('#record-stop').click();

    const csv = await downloaded('recording.csv');
    const [header, first, ...rest] = csv.trim().split('\n').map((line) => line.split(','));
    const airspeed = header.indexOf('airspeed');
    assert.equal(header[0], 'time');
    assert.ok(airspeed > 0, header.join(','));
    assert.equal(first[airspeed], '60');
    assert.ok(rest.some((row) => row[airspeed] === '200'), csv);
    // The server's own timeline reader takes it back.
    const loaded = await fetch(`${server.origin}/api/timeline?name=recording.csv`, {method: 'POST', body: csv});
    assert.equal(loaded.status, 200, await loaded.text());
    await fetch(`${server.origin}/api/timeline`, {method: 'DELETE'});

    const {events} = JSON.parse(await downloaded('recording-events.json'));
    const click = events.find((event) => event.kind === 'click');
    assert.equal(click?.module, 'Tarvik_FuelSelector', JSON.stringify(events));
    assert.equal(click.taken, true);
    assert.ok(events.some((event) => event.kind === 'key_event' && event.event === 0x101A6), JSON.stringify(events));
  });

  test('the circuit loaded from a file and seeked moves the airspeed needle as the bench says', async () => {
    await page.locator('#timeline-file').setInputFiles(circuit);
    const timeText = () => page.locator('#timeline-time').textContent();
    await until('the circuit loaded', async () => (await timeText()).endsWith('/ 475.00 s · circuit.csv'))
        .catch(async (error) => assert.fail(`${error.message}: "${await timeText()}"`));
    const place = placeOf(panel, 'Tarvon_Airspeed');
    const needle = moduleNamed(panel, 'Tarvon_Airspeed').elements.findIndex((element) => element.kind === 'needle');
    const seekTo = async (time) => {
      await page.locator('#timeline-seek').evaluate((slider, value) => {
        slider.value = value;
        slider.dispatchEvent(new Event('input'));
      }, time);
      const state = await until(`the playback at ${time} s`, async () => {
        const latest = await server.get('/api/state');
        return latest.playback.time === time && latest;
      });
      await until('the page showing it', async () => (await page.locator('#timeline-time').textContent()).startsWith(
          time.toFixed(2)));
      await pagePainted(page, server, state.frame);
      return {angle: state.places[place.id].elements[needle].angle, pixels: await canvasPixels(page, place.id)};
    };
    const taxi = await seekTo(60);
    const climb = await seekTo(181.5);
    assert.ok(Math.abs(climb.angle - taxi.angle) > 20, `angles ${taxi.angle} and ${climb.angle}`);
    const changed = taxi.pixels.data.filter((value, index) => Math.abs(value - climb.pixels.data[index]) > 40).length;
    assert.ok(changed > 200, `the needle hardly moved on the canvas: ${changed} channel values`);

    await page.locator('#timeline-speed').selectOption('4');
    await page.locator('#timeline-play').click();
    await until('playing at 4x', async () => {
      const {playback} = await server.get('/api/state');
      return playback.playing && playback.speed === 4 && playback.time > 182;
    });
    await page.locator('#timeline-play').click();
    await until('paused', async () => !(await server.get('/api/state')).playback.playing);
    assert.deepEqual(page.problems, []);
  });
});
