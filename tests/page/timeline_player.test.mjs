// The timeline player as a pilot uses it, on the avionics' log of a short
// flight from 10:15:00: the time shown into the flight and on the log's
// clock, a seek to the second by the time field (in any form the commands
// take, a refused one saying why), by the slider's keys and by the step
// buttons, with the mouse and keyboard and on a tablet by touch.

import assert from 'node:assert/strict';
import path from 'node:path';
import {after, before, describe, test} from 'node:test';

import {startServer} from './support/bench_server.mjs';
import {openBrowser} from './support/browser.mjs';
import {closeLivePanel, openLivePanel, until} from './support/live_page.mjs';
import {shippedModules, shippedPanel, sourceRoot} from './support/paths.mjs';

const flightLog = path.join(sourceRoot, 'scenarios', 'flight-log.csv');
const circuit = path.join(sourceRoot, 'scenarios', 'circuit.csv');
const smallestTouchTarget = 44;

const devices = [
  {name: 'a desktop browser', width: 1800, height: 1100, touch: false},
  {name: 'a tablet in portrait', width: 768, height: 1024, touch: true},
];

for (const device of devices) {
  describe(`the timeline player on ${device.name}`, () => {
    let server;
    let browser;
    let page;

    before(async () => {
      server = await startServer({panel: shippedPanel, gauges: [shippedModules]});
      browser = await openBrowser(device);
      ({page} = await openLivePanel(browser, server));
      if (device.touch) {
        await page.locator('#drawer-toggle').tap();
        await page.waitForFunction(() => getComputedStyle(document.getElementById('side-bar')).transform === 'none');
      }
    });
    after(() => closeLivePanel({server, browser}));

    const press = (locator) => (device.touch ? locator.tap() : locator.click());
    const reading = (name) => page.locator(`#timeline-time [data-reading="${name}"]`).textContent();
    // The page's readings once the bench's playback is at `seconds`.
    const shownAt = async (seconds, elapsed, clock) => {
      await until(`the playback at ${seconds} s`, async () => (await server.get('/api/state')).playback.time === seconds);
      await until(`${elapsed} shown`, async () => (await reading('elapsed')) === `${elapsed} / 0:01:39`)
          .catch(async (error) => assert.fail(`${error.message}: "${await reading('elapsed')}"`));
      assert.equal(await reading('clock'), `${clock} on the log's clock`);
    };
    const field = () => page.locator('#timeline-seek-to');
    const typeTime = async (text) => {
      await press(field());
      await field().fill(text);
      await field().press('Enter');
    };

    test('the log loads showing its start into the flight and on its clock', async () => {
      await page.locator('#timeline-file').setInputFiles(flightLog);
      await shownAt(0, '0:00:00', '10:15:00');
      assert.equal(await reading('name'), 'flight-log.csv');
    });

    test('the time field takes the log\'s clock time and times into the flight, and says why it refuses one',
         async () => {
      await typeTime('10:15:42');
      await shownAt(42, '0:00:42', '10:15:42');
      await typeTime('1:00');
      await shownAt(60, '0:01:00', '10:16:00');
      await typeTime('0:00:30.5');
      await shownAt(30.5, '0:00:30', '10:15:30');
      const error = page.locator('#timeline-fine [data-seek-error]');
      assert.equal(await error.isVisible(), false);

      await typeTime('11:00:00');
      await error.waitFor({state: 'visible'});
      assert.equal(await error.textContent(),
                   '"seek" "11:00:00": neither into the flight, which runs from 0:00:00 to 0:01:39, nor on its '
                   + 'log\'s clock, which runs from 10:15:00 to 10:16:39');
      assert.equal(await field().evaluate((node) => node.classList.contains('invalid')), true);
      assert.equal((await server.get('/api/state')).playback.time, 30.5, 'a refused time changes nothing');
      await typeTime('@10:16');
      await shownAt(60, '0:01:00', '10:16:00');
      assert.equal(await error.isVisible(), false, 'the error goes with a time taken');
    });

    test('the slider\'s keys and the step buttons seek by the second', async () => {
      const slider = page.locator('#timeline-seek');
      if (!device.touch) {
        await slider.focus();
        await slider.press('ArrowRight');
        await shownAt(61, '0:01:01', '10:16:01');
        await slider.press('Shift+ArrowRight');
        await shownAt(71, '0:01:11', '10:16:11');
        await slider.press('ArrowLeft');
        await shownAt(70, '0:01:10', '10:16:10');
        await slider.press('End');
        await shownAt(99, '0:01:39', '10:16:39');
        await slider.press('Home');
        await shownAt(0, '0:00:00', '10:15:00');
      }
      const step = (seconds) => page.locator(`#timeline-fine [data-step="${seconds}"]`);
      await typeTime('10:16:00');
      await shownAt(60, '0:01:00', '10:16:00');
      await press(step(10));
      await shownAt(70, '0:01:10', '10:16:10');
      await press(step(-1));
      await shownAt(69, '0:01:09', '10:16:09');
      await press(step(1));
      await shownAt(70, '0:01:10', '10:16:10');
      await press(step(10));
      await press(step(10));
      await press(step(10));
      await shownAt(99, '0:01:39', '10:16:39');  // held at the end
      await press(step(-10));
      await shownAt(89, '0:01:29', '10:16:29');
    });

    test('the slider uses the side bar\'s width, and every control of the player takes a finger', async () => {
      const slider = await page.locator('#timeline-seek').boundingBox();
      const section = await page.locator('#timeline-time').evaluate(
          (node) => node.closest('section').getBoundingClientRect().toJSON());
      assert.ok(slider.width >= section.width - 40, `the slider is ${slider.width} of ${section.width} pixels`);
      if (!device.touch) return;
      const controls = page.locator(
          '#timeline-seek, #timeline-time ~ .timeline-fine button, #timeline-time ~ .timeline-fine input');
      for (const box of await controls.evaluateAll((nodes) => nodes.map((node) => node.getBoundingClientRect().toJSON()))) {
        assert.ok(Math.min(box.width, box.height) >= smallestTouchTarget, JSON.stringify(box));
      }
      assert.equal(await controls.count(), 7);
    });

    test('a timeline with no clock shows the time into it alone', async () => {
      await page.locator('#timeline-file').setInputFiles(circuit);
      await until('the circuit loaded', async () => (await reading('name')) === 'circuit.csv');
      await until('its length shown', async () => (await reading('elapsed')) === '0:00:00 / 0:07:55');
      assert.equal(await reading('clock'), '');
      await typeTime('@10:30:00');
      await until('the refusal', async () =>
        (await page.locator('#timeline-fine [data-seek-error]').textContent()).includes('keeps no time of day'));
      await page.locator('#timeline-eject').click();
      await until('unloaded', async () => (await reading('elapsed')) === 'no timeline');
      assert.deepEqual(page.problems, []);
    });
  });
}
