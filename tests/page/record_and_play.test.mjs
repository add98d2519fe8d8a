// Recording a flight on the live page and playing one back, in a real browser
// against the real server on the shipped aircraft panel.

import assert from 'node:assert/strict';
import {spawnSync} from 'node:child_process';
import {mkdtempSync, readFileSync, rmSync, writeFileSync} from 'node:fs';
import {tmpdir} from 'node:os';
import path from 'node:path';
import {after, before, describe, test} from 'node:test';

import {canvasPixels, closeLivePanel, moduleNamed, openShippedLivePanel, pagePainted, placeOf, until}
    from './support/live_page.mjs';
import {benchExecutable} from './support/bench_server.mjs';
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

    // The clicks and key events as JSON, superseded by the timeline's clicks, are still served.
    const {events} = await server.get('/api/recording/events.json');
    const click = events.find((event) => event.kind === 'click');
    assert.equal(click?.module, 'Tarvik_FuelSelector', JSON.stringify(events));
    assert.equal(click.taken, true);
    assert.ok(events.some((event) => event.kind === 'key_event' && event.event === 0x101A6), JSON.stringify(events));
  });

  // A click in the middle of a click area of `module`'s place, in the page's pixels.
  const clickArea = async (module, area) => {
    const place = placeOf(panel, module);
    const size = moduleNamed(panel, module).size;
    const [x, y, width, height] = area.box;
    const canvas = page.locator(`canvas.gauge[data-place="${place.id}"]`);
    const shown = await canvas.boundingBox();
    await canvas.click({position: {x: ((x + width / 2) / size.width) * shown.width,
                                   y: ((y + height / 2) / size.height) * shown.height}});
  };
  const fuelSector = (pick) => moduleNamed(panel, 'Tarvik_FuelSelector').click_areas.reduce(
      (best, area) => (pick(area.box[0], best.box[0]) ? area : best));
  const selectorIcon = () => moduleNamed(panel, 'Tarvik_FuelSelector').elements.findIndex(
      (element) => element.kind === 'icon');
  const selectorPicture = async () => (await server.get('/api/state'))
      .places[placeOf(panel, 'Tarvik_FuelSelector').id].elements[selectorIcon()].picture;
  const checkScenario = (folder, scenario) => {
    const file = path.join(folder, 'recording-scenario.json');
    writeFileSync(file, JSON.stringify(scenario, null, 2));
    return spawnSync(benchExecutable, ['check', file], {encoding: 'utf8'});
  };

  test('a flight recorded with a token change and clicks on the fuel selector and BARO, marked, saved as a scenario '
       + 'that check passes and that fails once a value is changed; the player makes the clicks again', async () => {
    const folder = mkdtempSync(path.join(tmpdir(), 'recorded-scenario-'));
    try {
      await server.post('/api/tokens', {airspeed: 60, '0x4C': 29.92});
      await page.locator('#record').click();
      await until('recording', async () => (await server.get('/api/state')).recording.active);

      const group = page.locator('details.token-group[data-module="Tarvon_Airspeed"]');
      await group.evaluate((details) => (details.open = true));
      await group.locator('input[type=range][data-token="0x3D"]').press('End');
      await until('the slider\'s 200 knots', async () => (await server.get('/api/state')).tokens['0x3D'] === 200);
      // The left sector, then the right one: the handle ends on REAR, whatever it showed before.
      await clickArea('Tarvik_FuelSelector', fuelSector((x, best) => x < best));
      await clickArea('Tarvik_FuelSelector', fuelSector((x, best) => x > best));
      await until('the handle on REAR', async () => (await selectorPicture()) === 0x1103);
      await clickArea('Tarvik_Altimeter', moduleNamed(panel, 'Tarvik_Altimeter').click_areas[0]);
      await until('the BARO step', async () => (await server.get('/api/state')).tokens['0x4C'] === 29.93);
      await until('Mark enabled', () => page.locator('#record-mark').isEnabled());
      await page.locator('body').press('m');
      await until('a moment marked', async () => (await server.get('/api/state')).recording.marks === 1);
      await page.locator('#record-stop').click();

      const csv = await downloaded('recording.csv');
      const clicks = csv.split('\n').filter((line) => line.startsWith('#!click'));
      assert.deepEqual(clicks.map((line) => line.split(' ')[2]),
                       ['Tarvik_FuelSelector', 'Tarvik_FuelSelector', 'Tarvik_Altimeter'], csv);

      const scenario = JSON.parse(await downloaded('recording-scenario.json'));
      assert.deepEqual(scenario.timeline_lines, csv.trimEnd().split('\n'));
      const pressure = scenario.expect.find((entry) => entry.gauge === 'Tarvik_Altimeter' && entry.axis === 1);
      assert.equal(pressure?.value, 29.93, JSON.stringify(scenario.expect));
      const passed = checkScenario(folder, scenario);
      assert.equal(passed.status, 0, passed.stdout + passed.stderr);
      assert.match(passed.stdout, new RegExp(`${scenario.expect.length} checks, ${scenario.expect.length} passed`));

      // The airspeed of 200 knots recorded as 150: the airspeed gauge's values at the mark no longer hold.
      const header = scenario.timeline_lines[0].split(',');
      const airspeed = header.indexOf('airspeed');
      const changed = structuredClone(scenario);
      changed.timeline_lines = scenario.timeline_lines.map((line) => {
        const cells = line.split(',');
        if (cells[airspeed] !== '200') return line;
        cells[airspeed] = '150';
        return cells.join(',');
      });
      assert.notDeepEqual(changed.timeline_lines, scenario.timeline_lines);
      const failed = checkScenario(folder, changed);
      assert.equal(failed.status, 1, failed.stdout + failed.stderr);
      assert.match(failed.stdout, /FAIL .*Tarvon_Airspeed/);

      // Played back on the page, the recording turns the handle from OFF... to REAR again.
      await clickArea('Tarvik_FuelSelector', fuelSector((x, best) => x < best));
      await until('the handle moved off REAR', async () => (await selectorPicture()) !== 0x1103);
      const loaded = await fetch(`${server.origin}/api/timeline?name=recording.csv`, {method: 'POST', body: csv});
      assert.equal(loaded.status, 200, await loaded.text());
      await server.post('/api/playback', {play: true, speed: 4});
      await until('played to its end', async () => {
        const {playback} = await server.get('/api/state');
        return !playback.playing && playback.time === playback.end;
      });
      await until('the handle on REAR again', async () => (await selectorPicture()) === 0x1103);
      await fetch(`${server.origin}/api/timeline`, {method: 'DELETE'});
      assert.deepEqual(page.problems, []);
    } finally {
      rmSync(folder, {recursive: true, force: true});
    }
  });

  test('the circuit loaded from a file and seeked moves the airspeed needle as the bench says', async () => {
    await page.locator('#timeline-file').setInputFiles(circuit);
    // The readings as they read, into the flight and the file's name.
    const timeText = async () => (await page.locator('#timeline-time').textContent()).replace(/\s+/g, ' ').trim();
    await until('the circuit loaded', async () => (await timeText()).endsWith('/ 0:07:55 circuit.csv'))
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
      const two = (value) => String(Math.floor(value)).padStart(2, '0');
      const shown = `0:${two(time / 60)}:${two(time % 60)} / 0:07:55`;  // 181.5 s: 0:03:01, as a clock shows it
      await until(`the page showing ${shown}`, async () => (await timeText()).startsWith(shown));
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
