// Edit mode: the panel laid out in the page with a real mouse and keyboard,
// every edit made through the bench and read back from the panel file the
// bench writes. Each case serves a copy of the aircraft's panel folder of its
// own; the shipped modules are only read.

import assert from 'node:assert/strict';
import {cpSync, mkdtempSync, readFileSync, readdirSync, renameSync, rmSync, writeFileSync} from 'node:fs';
import {tmpdir} from 'node:os';
import path from 'node:path';
import {afterEach, beforeEach, describe, test} from 'node:test';

import {startServer} from './support/bench_server.mjs';
import {openBrowser} from './support/browser.mjs';
import {openLivePanel, placeOf, until} from './support/live_page.mjs';
import {shippedModules, shippedPanel} from './support/paths.mjs';
import {shownControls, smallestTouchTarget} from './support/touch_targets.mjs';

// A gauge line of the file: {x, y, width, height}, a side null where empty.
function gaugeLine(text, window, number) {
  const section = text.split(/^\[/m).find((part) => part.toLowerCase().startsWith(`window${window}]`));
  const line = new RegExp(`^gauge${number}\\s*=([^,\\n]*),([^\\n]*)$`, 'mi').exec(section);
  assert.ok(line, `no gauge${number} in [Window${window}] of:\n${text}`);
  const [x, y, width, height] = line[2].split('//')[0].split(',').map((field) => field.trim());
  const number_ = (field) => (field === undefined || field === '' ? null : Number(field));
  return {x: number_(x), y: number_(y), width: number_(width), height: number_(height)};
}

// Replaced whole, as an editor that saves safely does: the bench never reads half a file.
function writeWhole(file, text) {
  writeFileSync(`${file}.tmp`, text);
  renameSync(`${file}.tmp`, file);
}

describe('edit mode', () => {
  let folder;
  let panelFile;
  let server;
  let browser;

  beforeEach(async () => {
    folder = mkdtempSync(path.join(tmpdir(), 'gauge-edit-panel-'));
    cpSync(path.dirname(shippedPanel), folder, {recursive: true, dereference: true});
    panelFile = path.join(folder, 'panel.cfg');
    server = await startServer({panel: panelFile, gauges: [shippedModules]});
  });
  afterEach(async () => {
    await browser?.close();
    browser = null;
    await server?.stop();
    rmSync(folder, {recursive: true, force: true});
  });

  // A browser on the page in edit mode at page zoom `zoom` ("1", "2"), snapping as asked.
  async function openEditor({zoom = '1', snapping = false, ...screen} = {}) {
    browser = await openBrowser(screen);
    const {page, panel} = await openLivePanel(browser, server);
    await page.locator(`[data-zoom="${zoom}"]`).click();
    await page.locator('#edit-toggle').click();
    await page.waitForFunction((count) => document.querySelectorAll('.edit-hit').length === count, panel.places.length);
    if (!snapping) await page.locator('#edit-snap').uncheck();
    return {page, panel};
  }

  const hit = (page, id) => page.locator(`.edit-hit[data-edit-place="${id}"]`);

  // Presses the mouse on `locator`'s middle (or `at`, a fraction of its box), drags by (dx, dy) CSS pixels.
  async function drag(page, locator, dx, dy, {at = [0.5, 0.5], beforeRelease = null} = {}) {
    // The overlay is built afresh with every layout the bench sends: a target
    // found may be replaced before it is measured, and is then found again.
    const box = await until('the target in view and measured', async () => {
      try {
        await locator.scrollIntoViewIfNeeded();
        return await locator.boundingBox();
      } catch (error) {
        if (/not attached/.test(error.message)) return null;
        throw error;
      }
    });
    const x = box.x + box.width * at[0];
    const y = box.y + box.height * at[1];
    await page.mouse.move(x, y);
    await page.mouse.down();
    await page.mouse.move(x + dx, y + dy, {steps: 8});
    await beforeRelease?.();
    await page.mouse.up();
  }

  // The place `id` once /api/panel shows `wanted` true of it.
  const placeOnceServer = (id, what, wanted) => until(what, async () => {
    const place = (await server.get('/api/panel')).places.find((candidate) => candidate.id === id);
    return place && wanted(place) ? place : null;
  });

  // The panel once a VSI picked from the palette is in it, and that VSI (the panel's own is in the main window too).
  async function secondVsiAdded(panel) {
    const grown = await until('the added gauge', async () => {
      const now = await server.get('/api/panel');
      return now.places.length === panel.places.length + 1 ? now : null;
    });
    const added = grown.places.filter((place) => place.module === 'Tarvik_VSI' && place.window === 0)
                      .find((place) => place.id !== placeOf(panel, 'Tarvik_VSI').id);
    assert.ok(added, 'no second VSI in the main window');
    return {grown, added};
  }

  // Another program's save of `text` while the bench holds edits: the bench
  // refuses to save over it (409), and the page's toolbar says so.
  async function changeOnDisk(page, text) {
    writeWhole(panelFile, text);
    await until('the bench to see the change on disk', async () => (await server.get('/api/panel')).edit.changed_on_disk);
    await assert.rejects(server.post('/api/panel/save', {}), /409/);
    await page.locator('#edit-unsaved', {hasText: 'changed on disk'}).waitFor();
  }

  // Saves through the page: the diff shown first, then written.
  async function saveInPage(page) {
    await page.locator('#edit-save').click();
    const diff = await page.locator('#edit-dialog pre.diff').textContent();
    await page.locator('#edit-dialog button', {hasText: 'Write the file'}).click();
    await page.locator('#edit-dialog h3', {hasText: 'Saved'}).waitFor();
    await page.locator('#edit-dialog button', {hasText: 'OK'}).click();
    return diff;
  }

  for (const {name, zoom, scale} of [{name: '100 %', zoom: '1', scale: 1}, {name: '200 % on a display of twice the pixels', zoom: '2', scale: 2}]) {
    test(`a gauge dragged at ${name} moves by the distance in the file's units, and is saved with a .bak`, async () => {
      const {page, panel} = await openEditor({zoom, scale, width: 1400, height: 900});
      const airspeed = placeOf(panel, 'Tarvon_Airspeed');
      const original = readFileSync(panelFile, 'utf8');
      const before = gaugeLine(original, '00', '00');
      const factor = Number(zoom);
      await drag(page, hit(page, airspeed.id), 37 * factor, 23 * factor);
      await placeOnceServer(airspeed.id, 'the move', (place) => place.box.x === before.x + 37);

      const diff = await saveInPage(page);
      assert.match(diff, /^-gauge00=/m);
      assert.match(diff, /^\+gauge00=/m);
      const saved = readFileSync(panelFile, 'utf8');
      assert.deepEqual(gaugeLine(saved, '00', '00'), {...before, x: before.x + 37, y: before.y + 23});
      assert.equal(saved.split('\n').filter((line, index) => line !== original.split('\n')[index]).length, 1,
                   'only the moved gauge\'s line changed');
      const backup = readdirSync(folder).find((file) => file.endsWith('.bak'));
      assert.ok(backup, `no .bak beside the panel file in ${readdirSync(folder)}`);
      assert.equal(readFileSync(path.join(folder, backup), 'utf8'), original);
      assert.equal((await server.get('/api/panel')).edit.unsaved, false);
      assert.deepEqual(page.problems, []);
    });
  }

  test('a handle resizes with the aspect kept, the arrows nudge, and an edge snaps to a neighbour\'s', async () => {
    const {page, panel} = await openEditor();
    const vsi = placeOf(panel, 'Tarvik_VSI');
    await hit(page, vsi.id).click();
    const corner = page.locator('.edit-handle[data-handle="4"]');  // bottom right
    await drag(page, corner, 40, 0);
    const resized = await placeOnceServer(vsi.id, 'the resize', (place) => place.box.width === 296);
    assert.equal(resized.box.height, Math.round((296 * 253) / 256), 'the aspect kept');
    assert.deepEqual([resized.box.x, resized.box.y], [vsi.box.x, vsi.box.y], 'the corner opposite stays');

    // Arrows: 1 unit; with Shift, 10.
    await page.keyboard.press('ArrowRight');
    await page.keyboard.press('ArrowRight');
    await page.keyboard.press('Shift+ArrowDown');
    await placeOnceServer(vsi.id, 'the nudges', (place) => place.box.x === vsi.box.x + 2 && place.box.y === vsi.box.y + 10);
    await page.locator('.edit-numbers', {hasText: `x ${vsi.box.x + 2}  y ${vsi.box.y + 10}`}).waitFor();

    // The attitude's left edge dragged within reach of the airspeed's right edge (304) lands on it, a guide shown.
    await page.locator('#edit-snap').check();
    const attitude = placeOf(panel, 'Tarvik_Attitude');
    let guides = 0;
    await drag(page, hit(page, attitude.id), -13, 0, {beforeRelease: async () => {
      guides = await page.locator('.edit-guide.vertical').count();
    }});
    await placeOnceServer(attitude.id, 'the snap', (place) => place.box.x === 304);
    assert.ok(guides > 0, 'no guide shown while snapped');

    await saveInPage(page);
    const saved = readFileSync(panelFile, 'utf8');
    assert.deepEqual(gaugeLine(saved, '00', '05'), {x: 594, y: 351, width: 296, height: 293});
    assert.deepEqual(gaugeLine(saved, '00', '01'), {x: 304, y: 66, width: 256, height: 253});
    assert.deepEqual(page.problems, []);
  });

  test('undo and redo, a gauge added from the palette and one deleted', async () => {
    const {page, panel} = await openEditor();
    const airspeed = placeOf(panel, 'Tarvon_Airspeed');
    await drag(page, hit(page, airspeed.id), 50, 0);
    await placeOnceServer(airspeed.id, 'the move', (place) => place.box.x === 98);
    await page.keyboard.press('Control+z');
    await placeOnceServer(airspeed.id, 'the undo', (place) => place.box.x === 48);
    await page.keyboard.press('Control+Shift+z');
    await placeOnceServer(airspeed.id, 'the redo', (place) => place.box.x === 98);
    await page.keyboard.press('Control+z');
    await placeOnceServer(airspeed.id, 'the second undo', (place) => place.box.x === 48);
    await page.keyboard.press('Control+y');
    await placeOnceServer(airspeed.id, 'the redo by Ctrl+Y', (place) => place.box.x === 98);

    // The palette shows its pictures; one picked lands in the window, selected.
    const entry = page.locator('.palette-entry[data-module="Tarvik_VSI"]');
    await page.waitForFunction(() => [...document.querySelectorAll('.palette-entry img')].every((image) =>
      image.complete && image.naturalWidth > 0));
    await entry.click();
    const {added} = await secondVsiAdded(panel);
    await page.waitForFunction((id) => document.querySelector(`.edit-box[data-edit-box="${id}"]`), added.id);

    // The annunciator removed by the keyboard, then saved.
    const annunciator = placeOf(panel, 'Tarvik_Annunciator');
    await hit(page, annunciator.id).click({position: {x: 10, y: 10}});
    await page.keyboard.press('Delete');
    await until('the annunciator gone', async () =>
      !(await server.get('/api/panel')).places.some((place) => place.module === 'Tarvik_Annunciator'));
    await page.waitForFunction((count) => document.querySelectorAll('canvas.gauge').length === count,
                               panel.places.length);
    await saveInPage(page);
    const saved = readFileSync(panelFile, 'utf8');
    assert.doesNotMatch(saved, /Tarvik_Annunciator/);
    assert.equal(saved.match(/Tarvik_VSI!Tarvik_VSI/g).length, 2);
    assert.match(saved, /Tarvon_Airspeed!Tarvon_Airspeed,\s*98,/);
    assert.deepEqual(page.problems, []);
  });

  test('the reader\'s warnings show with their lines, and one picked selects its gauge', async () => {
    // The attitude over the airspeed's right half: a panel file whose layout the reader warns of.
    await server.stop();
    const text = readFileSync(panelFile, 'utf8');
    writeWhole(panelFile, text.replace(/^(gauge01=Tarvik_Attitude!Tarvik_Attitude,\s*)320,/m, '$1200,'));
    server = await startServer({panel: panelFile, gauges: [shippedModules]});
    const {page, panel} = await openEditor();
    const warnings = panel.warnings.filter((warning) => warning.id !== null);
    assert.ok(warnings.length > 0, `no warning about a gauge in ${JSON.stringify(panel.warnings)}`);
    const item = page.locator('#edit-warnings li.pickable').first();
    assert.equal(await item.textContent(), warnings[0].message);
    assert.match(warnings[0].message, /^panel\.cfg:\d+: /);
    await item.click();
    await page.locator(`.edit-box[data-edit-box="${warnings[0].id}"]`).waitFor();
    assert.deepEqual(page.problems, []);
  });

  test('on a tablet a finger selects and drags a gauge, and every handle is a 44-pixel target', async () => {
    const {page, panel} = await openEditor({width: 1024, height: 768, touch: true});
    const airspeed = placeOf(panel, 'Tarvon_Airspeed');
    const target = await hit(page, airspeed.id).boundingBox();
    await page.touchscreen.tap(target.x + target.width / 2, target.y + target.height / 2);
    await page.locator('.edit-handle').first().waitFor();
    const sizes = await page.locator('.edit-handle').evaluateAll((grips) =>
      grips.map((grip) => [grip.getBoundingClientRect().width, grip.getBoundingClientRect().height]));
    assert.equal(sizes.length, 8);
    for (const [width, height] of sizes) assert.ok(width >= 44 && height >= 44, `a handle of ${width} × ${height}`);

    // A finger dragged (touch events, as a touch screen sends them) by 30 units at 100 %.
    const touch = await page.context().newCDPSession(page);
    const x = target.x + target.width / 2;
    const y = target.y + target.height / 2;
    await touch.send('Input.dispatchTouchEvent', {type: 'touchStart', touchPoints: [{x, y}]});
    for (let step = 1; step <= 6; ++step) {
      await touch.send('Input.dispatchTouchEvent', {type: 'touchMove', touchPoints: [{x: x + step * 5, y}]});
    }
    await touch.send('Input.dispatchTouchEvent', {type: 'touchEnd', touchPoints: []});
    await placeOnceServer(airspeed.id, 'the touch drag', (place) => place.box.x === airspeed.box.x + 30);
    assert.deepEqual(page.problems, []);
  });

  test('a save refused because the file changed on disk loses nothing, and the page asks before it is closed', async () => {
    const {page, panel} = await openEditor();
    const airspeed = placeOf(panel, 'Tarvon_Airspeed');
    await hit(page, airspeed.id).click();
    await page.keyboard.press('Shift+ArrowRight');
    await placeOnceServer(airspeed.id, 'the nudge', (place) => place.box.x === 58);
    await page.locator('#edit-unsaved:not([hidden])').waitFor();

    const theirs = `${readFileSync(panelFile, 'utf8')}// changed by another editor\n`;
    await changeOnDisk(page, theirs);

    // Save warns of the change, and offers to read the file, not to write it.
    await page.locator('#edit-save').click();
    await page.locator('#edit-dialog h3', {hasText: 'changed on disk'}).waitFor();
    assert.equal(await page.locator('#edit-dialog button', {hasText: 'Write'}).count(), 0);
    assert.equal(readFileSync(panelFile, 'utf8'), theirs, 'the file on disk was overwritten');
    const kept = await server.get('/api/panel');
    assert.equal(kept.places.find((place) => place.id === airspeed.id).box.x, 58, 'the edit was lost');
    assert.equal(kept.edit.unsaved, true);

    // Read from disk: their file, with the edit made again on top of it.
    await page.locator('#edit-dialog button', {hasText: 'Read it from disk'}).click();
    await page.locator('#edit-dialog h3', {hasText: 'Read from disk'}).waitFor();
    await page.locator('#edit-dialog button', {hasText: 'OK'}).click();
    await placeOnceServer(airspeed.id, 'the edit made again', (place) => place.box.x === 58);

    await page.locator('#edit-unsaved:not([hidden])', {hasText: 'unsaved'}).waitFor();
    // Set once the question is answered, so that the case never closes its browser over an open dialog.
    let asked = null;
    page.once('dialog', async (dialog) => {
      await dialog.dismiss().catch(() => {});
      asked = dialog.type();
    });
    await page.close({runBeforeUnload: true});
    await until('the page to ask before it closes', async () => asked === 'beforeunload');
  });

  test('the file edited on disk is shown without a restart; a broken edit shows its line and keeps the layout', async () => {
    const {page, panel} = await openEditor();
    const airspeed = placeOf(panel, 'Tarvon_Airspeed');
    const canvas = page.locator(`canvas.gauge[data-place="${airspeed.id}"]`);
    const text = readFileSync(panelFile, 'utf8');
    const moved = text.replace(/^(gauge00=Tarvon_Airspeed!Tarvon_Airspeed,\s*)48,/m, '$1148,');
    assert.notEqual(moved, text);
    writeWhole(panelFile, moved);
    await until('the page to show the new layout', async () =>
      (await canvas.evaluate((node) => node.style.left)) === '148px');

    const lines = moved.split('\n');
    const broken = lines.findIndex((line) => line.startsWith('gauge01='));
    lines[broken] = 'gauge01=Tarvik_Attitude!Tarvik_Attitude, 320, abc, 256, 253';
    writeWhole(panelFile, lines.join('\n'));
    const shown = page.locator('#edit-load-error:not([hidden])');
    await shown.waitFor();
    assert.match(await shown.textContent(), new RegExp(`panel\\.cfg:${broken + 1}:\\d+: `));
    assert.equal(await canvas.evaluate((node) => node.style.left), '148px', 'the last good layout went');
    assert.equal(await page.locator('canvas.gauge').count(), panel.places.length);
    assert.deepEqual(page.problems, []);
  });
  test('read from disk after a refused save, the edits are made again on the other program\'s file, and undo never brings the old file back', async () => {
    const {page, panel} = await openEditor();
    const airspeed = placeOf(panel, 'Tarvon_Airspeed');
    const attitude = placeOf(panel, 'Tarvik_Attitude');
    const altimeter = placeOf(panel, 'Tarvik_Altimeter');
    await drag(page, hit(page, airspeed.id), 10, 0);
    await placeOnceServer(airspeed.id, 'the move', (place) => place.box.x === 58);
    await drag(page, hit(page, attitude.id), 0, 20);
    await placeOnceServer(attitude.id, 'the second move', (place) => place.box.y === 86);

    // A text editor meanwhile: the altimeter and the attitude moved, a note added at the top.
    const read = readFileSync(panelFile, 'utf8');
    const theirs = `// checked by the avionics shop\n${read}`
        .replace(/^(gauge02=Tarvik_Altimeter!Tarvik_Altimeter,\s*)592,/m, '$1600,')
        .replace(/^(gauge01=Tarvik_Attitude!Tarvik_Attitude,\s*)320,/m, '$1330,');
    await changeOnDisk(page, theirs);
    await page.locator('#edit-save').click();
    await page.locator('#edit-dialog button', {hasText: 'Read it from disk'}).click();
    // The attitude's edit is left out, its line having changed; the airspeed's is made again.
    const told = page.locator('#edit-dialog', {hasText: 'Read from disk'});
    await told.waitFor();
    assert.match(await told.locator('pre').textContent(), /"gauge01=Tarvik_Attitude!Tarvik_Attitude,\s*320,\s*66,.*line \d+ changed on disk/);
    await told.locator('button', {hasText: 'OK'}).click();
    const boxes = async () => {
      const now = await server.get('/api/panel');
      return [airspeed, attitude, altimeter].map(({id}) => now.places.find((place) => place.id === id).box)
                                            .map(({x, y}) => [x, y]);
    };
    await until('the edit made again', async () => (await boxes())[0][0] === 58);
    assert.deepEqual(await boxes(), [[58, 66], [330, 66], [600, 66]]);

    // Undo takes back the designer's edit, and stops at the file as the editor left it.
    await page.keyboard.press('Control+z');
    await until('the undo', async () => (await boxes())[0][0] === 48);
    assert.deepEqual(await boxes(), [[48, 66], [330, 66], [600, 66]]);
    await page.locator('#edit-toolbar button', {hasText: /^Undo$/}).waitFor();
    assert.equal(await page.locator('#edit-toolbar button', {hasText: /^Undo$/}).isDisabled(), true);
    await page.keyboard.press('Control+Shift+z');
    await until('the redo', async () => (await boxes())[0][0] === 58);

    await saveInPage(page);
    const saved = readFileSync(panelFile, 'utf8');
    assert.equal(saved, theirs.replace(/^(gauge00=Tarvon_Airspeed!Tarvon_Airspeed,\s*)48,/m, '$158,'),
                 'the save is their file with the airspeed moved');
    assert.deepEqual(page.problems, []);
  });

  test('at 1600 pixels the toolbar keeps its height, so the panel stays put at the first drop', async () => {
    const {page, panel} = await openEditor({width: 1600, height: 900});
    const panelTop = () => page.locator('.window-surface').first().evaluate((node) => node.getBoundingClientRect().top);
    const before = await panelTop();
    const airspeed = placeOf(panel, 'Tarvon_Airspeed');
    await drag(page, hit(page, airspeed.id), 30, 0);
    await page.locator('#edit-unsaved:not([hidden])').waitFor();
    await page.locator('#edit-toolbar button', {hasText: 'Undo (1)'}).waitFor();
    assert.equal(await panelTop(), before, 'the panel moved when the edit showed');
    // A long status message too: cut short on the bar, not wrapped onto another line.
    await page.locator('#edit-toolbar button', {hasText: 'left'}).click();
    await page.locator('.edit-status', {hasText: 'select two gauges'}).waitFor();
    assert.equal(await panelTop(), before, 'the panel moved when the status showed');
    assert.deepEqual(page.problems, []);
  });

  test('a gauge added from the palette takes its neighbours\' size, its own aspect, and a place clear of them', async () => {
    const {page, panel} = await openEditor({width: 1600, height: 900});
    await page.locator('.palette-entry[data-module="Tarvik_VSI"]').click();
    const {grown, added} = await secondVsiAdded(panel);
    // Most of the main window's gauges are 171 × 169: the VSI's art (342 × 338) at half its size.
    assert.deepEqual([added.box.width, added.box.height], [171, 169]);
    const window = grown.windows.find((candidate) => candidate.number === added.window);
    assert.ok(added.box.x >= 0 && added.box.y >= 0 && added.box.x + added.box.width <= window.width &&
              added.box.y + added.box.height <= window.height, `outside the window: ${JSON.stringify(added.box)}`);
    for (const other of grown.places.filter((place) => place.window === added.window && place.id !== added.id)) {
      const {box: a} = added;
      const {box: b} = other;
      assert.ok(!(a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height),
                `the added gauge ${JSON.stringify(a)} covers ${other.module} ${JSON.stringify(b)}`);
    }
    await page.locator(`.edit-box[data-edit-box="${added.id}"]`).waitFor();
    assert.deepEqual(page.problems, []);
  });

  // A window of two gauges, so that the lines a drag may meet are known: the
  // airspeed's edges and centre (48, 176, 304), and the window's.
  for (const {name, zoom, scale} of [{name: 'at Fit', zoom: 'fit', scale: 1}, {name: 'at 200 %', zoom: '2', scale: 2}]) {
    test(`a drag ${name} snaps to a line within a few screen pixels, and not to one further away`, async () => {
      await server.stop();
      const text = readFileSync(panelFile, 'utf8');
      const section = text.indexOf('[Window00]');
      const end = text.indexOf('[Window01]');
      const kept = text.slice(section, end).split('\n').filter((line) => !/^gauge/i.test(line) || /^gauge00=/i.test(line));
      writeWhole(panelFile, `${text.slice(0, section)}${kept.join('\n')}\ngauge01=Tarvik_VSI!Tarvik_VSI, 400, 400, 256, 253\n\n${text.slice(end)}`);
      server = await startServer({panel: panelFile, gauges: [shippedModules]});
      const {page, panel} = await openEditor({zoom, scale, width: 1600, height: 900, snapping: true});
      await page.locator('#edit-grid').fill('0');
      await page.locator('#edit-grid').dispatchEvent('change');
      const vsi = placeOf(panel, 'Tarvik_VSI');
      const perUnit = await page.locator('.window-surface').first().evaluate((node, width) =>
        node.getBoundingClientRect().width / width, panel.windows[0].width);
      // The VSI's centre dragged to `pixels` screen pixels right of the airspeed's centre (176).
      const dragTo = async (pixels) => {
        const start = (await server.get('/api/panel')).places.find((place) => place.id === vsi.id).box;
        await drag(page, hit(page, vsi.id), (176 - (start.x + 128)) * perUnit + pixels, 0);
      };
      await dragTo(5);
      await placeOnceServer(vsi.id, 'the snap to the near centre line', (place) => place.box.x === 48);
      await dragTo(24);
      const far = await placeOnceServer(vsi.id, 'the drop clear of the line', (place) => place.box.x !== 48);
      assert.ok(Math.abs(far.box.x - (48 + 24 / perUnit)) <= 1, `dropped at ${far.box.x}, ${24 / perUnit} units from 48`);
      assert.deepEqual(page.problems, []);
    });
  }

  test('on a touch screen every control of edit mode is at least 44 pixels on its short side', async () => {
    const {page} = await openEditor({width: 1024, height: 768, touch: true});
    // The edit tools wait in the side bar's drawer on a screen this small.
    await page.locator('#drawer-toggle').tap();
    await page.locator('#side-bar.open').waitFor();
    await page.waitForFunction(() => getComputedStyle(document.getElementById('side-bar')).transform === 'none');
    await page.locator('.palette-entry').first().waitFor();
    const small = [];
    for (const within of ['#edit-toolbar', '#edit-tools']) {
      for (const control of await shownControls(page, within)) {
        if (control.size < smallestTouchTarget) small.push(`${control.name}: ${control.size}`);
      }
    }
    assert.deepEqual(small, []);
    assert.deepEqual(page.problems, []);
  });
});
