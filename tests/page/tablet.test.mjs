// The live page where the screen is small or touched: a tablet as Playwright
// emulates one, held either way round, and a desktop browser zoomed to 200 %.
// The panel takes the width, the side bar waits in a drawer, every control can
// be reached and is large enough for a finger, taps click and inspect, a held
// finger shows the tooltip, and the panel can be shown alone as the simulator
// shows it. The panel served is the aircraft's, its second window started
// hidden (visible=0) as a panel file may start one.

import assert from 'node:assert/strict';
import {cpSync, mkdtempSync, readFileSync, rmSync, writeFileSync} from 'node:fs';
import {tmpdir} from 'node:os';
import path from 'node:path';
import {after, before, describe, test} from 'node:test';

import {startServer} from './support/bench_server.mjs';
import {openBrowser} from './support/browser.mjs';
import {closeLivePanel, moduleNamed, openLivePanel, placeOf, until} from './support/live_page.mjs';
import {shippedModules, shippedPanel} from './support/paths.mjs';
import {shownControls, smallestTouchTarget} from './support/touch_targets.mjs';

const devices = [
  {name: 'a tablet in landscape', width: 1024, height: 768, touch: true},
  {name: 'a tablet in portrait', width: 768, height: 1024, touch: true},
  {name: 'a desktop browser at 200 %', width: 960, height: 540, scale: 2, touch: false},
];

// The aircraft's panel folder with its second window hidden at start.
function panelWithHiddenWindow() {
  const folder = mkdtempSync(path.join(tmpdir(), 'gauge-page-tablet-'));
  cpSync(path.dirname(shippedPanel), folder, {recursive: true, dereference: true});
  const file = path.join(folder, 'panel.cfg');
  const text = readFileSync(file, 'utf8');
  const second = text.indexOf('[Window01]');
  assert.ok(second > 0 && text.indexOf('visible=1', second) > 0, 'the panel file has changed: fix this fixture');
  writeFileSync(file, text.slice(0, second) + text.slice(second).replace('visible=1', 'visible=0'));
  return {folder, file};
}

// A point in place `id`'s gauge pixels, on the page.
async function pagePoint(page, panel, name, gaugePoint) {
  const place = placeOf(panel, name);
  const module = moduleNamed(panel, name);
  const canvas = page.locator(`canvas.gauge[data-place="${place.id}"]`);
  await canvas.scrollIntoViewIfNeeded();
  const shown = await canvas.boundingBox();
  return {x: shown.x + (gaugePoint.x / module.size.width) * shown.width,
          y: shown.y + (gaugePoint.y / module.size.height) * shown.height};
}

const middleOf = ({box: [x, y, width, height]}) => ({x: x + width / 2, y: y + height / 2});

for (const device of devices) {
  describe(`the live panel on ${device.name}`, () => {
    let fixture;
    let server;
    let browser;
    let page;
    let panel;

    before(async () => {
      fixture = panelWithHiddenWindow();
      server = await startServer({panel: fixture.file, gauges: [shippedModules]});
      browser = await openBrowser(device);
      ({page, panel} = await openLivePanel(browser, server));
    });
    after(async () => {
      await closeLivePanel({server, browser});
      rmSync(fixture.folder, {recursive: true, force: true});
    });

    // A tap on a touch screen, a click with the mouse.
    const press = ({x, y}) => (device.touch ? page.touchscreen.tap(x, y) : page.mouse.click(x, y));
    const keyEvents = async () => (await server.get('/api/state')).key_events;

    test('the panel takes the width, and every control can be reached, uncovered and large enough', async () => {
      const main = await page.locator('.window-surface[data-window="0"]').boundingBox();
      assert.ok(main.width >= device.width - 48 && main.x + main.width <= device.width,
                `the main window is ${main.width} wide from ${main.x} in ${device.width}`);
      assert.equal(await page.evaluate(() => document.documentElement.scrollWidth <= window.innerWidth), true,
                   'the page is wider than the screen');
      assert.equal(await page.locator('#side-bar').isVisible(), false, 'the side bar is not a closed drawer');

      const faults = [];
      const check = (controls, where) => {
        for (const control of controls) {
          if (control.covered) faults.push(`${control.name} ${where}: covered by ${control.coveredBy}`);
          if (!control.inView) faults.push(`${control.name} ${where}: not in view`);
          if (device.touch && control.size < smallestTouchTarget) {
            faults.push(`${control.name} ${where}: ${control.size} px for a finger`);
          }
        }
      };
      const topBar = await shownControls(page, '.top-bar');
      assert.ok(topBar.some((control) => control.name.includes('#drawer-toggle')), 'no button opens the drawer');
      check(topBar, 'in the top bar');
      check(await shownControls(page, '.desk'), 'under the panel');
      for (const heading of await page.locator('.desk h2').all()) {
        await heading.scrollIntoViewIfNeeded();
        const box = await heading.boundingBox();
        if (box.x < 0 || box.x + box.width > device.width) faults.push(`${await heading.textContent()}: off screen`);
      }

      await press(await page.locator('#drawer-toggle').boundingBox().then(({x, y, width, height}) =>
        ({x: x + width / 2, y: y + height / 2})));
      await page.locator('#side-bar.open').waitFor();
      await page.waitForFunction(() => getComputedStyle(document.getElementById('side-bar')).transform === 'none');
      await page.locator('#side-bar details').evaluateAll((groups) => groups.forEach((group) => (group.open = true)));
      const drawer = await shownControls(page, '#side-bar');
      assert.ok(drawer.length > 20, `only ${drawer.length} controls in the drawer`);
      check(drawer, 'in the drawer');
      assert.deepEqual(faults, []);

      await page.locator('#drawer-close').click();
      await page.locator('#side-bar').waitFor({state: 'hidden'});
    });

    test('taps reach every click area and inspect the gauge', async () => {
      const selector = moduleNamed(panel, 'Tarvik_FuelSelector');
      assert.ok(selector.click_areas.length >= 2, 'the fuel selector has fewer than two click areas');
      const sent = new Set();
      for (const area of selector.click_areas) {
        const before = (await keyEvents()).length;
        await press(await pagePoint(page, panel, 'Tarvik_FuelSelector', middleOf(area)));
        const latest = await until(`a key event from ${area.tooltip ?? 'the click area'}`, async () => {
          const events = await keyEvents();
          return events.length > before && events.at(-1);
        });
        assert.equal(latest.module, 'Tarvik_FuelSelector');
        sent.add(latest.event);
      }
      assert.equal(sent.size, selector.click_areas.length, `the areas sent ${[...sent]}`);
      await until('the inspector on the fuel selector', async () =>
        (await page.locator('#inspector h3').textContent().catch(() => '')).includes('Tarvik_FuelSelector'));

      const altimeter = moduleNamed(panel, 'Tarvik_Altimeter');
      await server.post('/api/tokens', {'0x4C': 29.92});
      await press(await pagePoint(page, panel, 'Tarvik_Altimeter', middleOf(altimeter.click_areas[0])));
      await until('the BARO knob stepped', async () =>
        Math.abs(Number((await server.get('/api/state')).tokens['0x4C']) - 29.93) < 1e-6);
      await until('the inspector on the altimeter', async () =>
        (await page.locator('#inspector h3').textContent()).includes('Tarvik_Altimeter'));
      assert.deepEqual(page.problems, []);
    });

    test('a finger held on a gauge shows its tooltip, and clicks nothing', {skip: !device.touch}, async () => {
      const touch = await page.context().newCDPSession(page);
      const hold = async (point) => {
        await touch.send('Input.dispatchTouchEvent', {type: 'touchStart', touchPoints: [point]});
        await page.locator('#tooltip').waitFor({state: 'visible'});
        await touch.send('Input.dispatchTouchEvent', {type: 'touchEnd', touchPoints: []});
        return page.locator('#tooltip').textContent();
      };
      const airspeed = moduleNamed(panel, 'Tarvon_Airspeed');
      assert.equal(await hold(await pagePoint(page, panel, 'Tarvon_Airspeed',
                                              {x: airspeed.size.width / 2, y: airspeed.size.height / 2})),
                   airspeed.tooltip);
      assert.equal(await page.locator('#tooltip').isVisible(), true, 'the tooltip went with the finger');

      // Held on the BARO knob: the knob's own tooltip, and no step; the tap
      // after it steps once.
      const altimeter = moduleNamed(panel, 'Tarvik_Altimeter');
      const knob = altimeter.click_areas[0];
      await server.post('/api/tokens', {'0x4C': 30});
      const spot = await pagePoint(page, panel, 'Tarvik_Altimeter', middleOf(knob));
      assert.equal(await hold(spot), knob.tooltip ?? altimeter.tooltip);
      await press(spot);
      await page.locator('#tooltip').waitFor({state: 'hidden'});
      await until('one step of the BARO knob', async () =>
        Math.abs(Number((await server.get('/api/state')).tokens['0x4C']) - 30) > 1e-6);
      const stepped = Number((await server.get('/api/state')).tokens['0x4C']);
      assert.ok(Math.abs(stepped - 30.01) < 1e-6, `the pressure setting went from 30 to ${stepped}`);
      await touch.detach();
    });

    test('the full-screen panel shows the windows where the bench places them, and toggles them', async () => {
      await press(await page.locator('#screen-enter').boundingBox().then(({x, y, width, height}) =>
        ({x: x + width / 2, y: y + height / 2})));
      await page.locator('body.screen-view').waitFor();
      const [width, height] = await page.evaluate(() => [window.innerWidth, window.innerHeight]);
      const screen = await server.get(`/api/screen?width=${width}&height=${height}`);
      const frame = (index) => page.locator(`.window:has(.window-surface[data-window="${panel.windows[index].number}"])`);
      const holderBox = (index) => frame(index).locator('.window-holder').boundingBox();
      const placed = async (index) => {
        const {box} = screen.windows.find((window) => window.window === index);
        await until(`window ${index} at its place`, async () => {
          const shown = await holderBox(index);
          return shown && ['x', 'y', 'width', 'height'].every((side) => Math.abs(shown[side] - box[side]) < 1.5);
        }).catch(async (error) => assert.fail(`${error.message}: ${JSON.stringify(await holderBox(index))} ` +
                                              `instead of ${JSON.stringify(box)}`));
      };
      for (const hidden of ['.top-bar', '#side-bar', '.desk']) {
        assert.equal(await page.locator(hidden).isVisible(), false, `${hidden} shows in the full-screen panel`);
      }
      await placed(0);
      assert.equal(screen.windows.find((window) => window.window === 1).visible, false);
      assert.equal(await frame(1).isVisible(), false, 'the window the panel file starts hidden shows');

      // Its button (Shift+2 on a keyboard) shows it, and hides it again.
      const toggle = page.locator('#screen-windows button[data-window="1"]');
      const showOrHide = async () => {
        if (device.touch) await press(await toggle.boundingBox().then(({x, y, width: w, height: h}) =>
          ({x: x + w / 2, y: y + h / 2})));
        else await page.keyboard.press('Shift+Digit2');
      };
      await showOrHide();
      await frame(1).waitFor({state: 'visible'});
      await placed(1);
      await showOrHide();
      await frame(1).waitFor({state: 'hidden'});

      // Click areas still take taps there.
      const selector = moduleNamed(panel, 'Tarvik_FuelSelector');
      const before = (await keyEvents()).length;
      await press(await pagePoint(page, panel, 'Tarvik_FuelSelector', middleOf(selector.click_areas[0])));
      await until('a key event from the full-screen panel', async () => (await keyEvents()).length > before);

      await page.locator('#screen-exit').click();
      await page.locator('.top-bar').waitFor({state: 'visible'});
      const main = await page.locator('.window-surface[data-window="0"]').boundingBox();
      assert.ok(main.width >= device.width - 48, `the main window is ${main.width} wide after the full screen`);
      assert.deepEqual(page.problems, []);
    });
  });
}
