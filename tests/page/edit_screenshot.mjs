// The picture of edit mode for the README: the aircraft's panel (a copy of
// its folder) running in cruise, the altimeter being dragged along the top
// row, its box, numbers and handles, the guide of the row's tops it snapped
// to, and the palette and the window's keys in the side bar: edit-mode.png.
//
//   GAUGE_BENCH=build/native/bench/gauge-bench GAUGE_SOURCE_ROOT=. node tests/page/edit_screenshot.mjs docs

import {cpSync, mkdtempSync, rmSync} from 'node:fs';
import {tmpdir} from 'node:os';
import path from 'node:path';

import {startServer} from './support/bench_server.mjs';
import {openBrowser} from './support/browser.mjs';
import {openLivePanel, pagePainted, placeOf} from './support/live_page.mjs';
import {shippedModules, shippedPanel} from './support/paths.mjs';

const output = process.argv[2] ?? '.';
const folder = mkdtempSync(path.join(tmpdir(), 'gauge-edit-picture-'));
cpSync(path.dirname(shippedPanel), folder, {recursive: true, dereference: true});
const server = await startServer({panel: path.join(folder, 'panel.cfg'), gauges: [shippedModules]});
const browser = await openBrowser({width: 1600, height: 900});
try {
  const {page, panel} = await openLivePanel(browser, server);
  await server.post('/api/preset', {preset: 'cruise'});
  await page.locator('#edit-toggle').click();
  await page.locator('.palette-entry img').first().waitFor();
  await page.waitForFunction(() => [...document.querySelectorAll('.palette-entry img')].every((image) =>
    image.complete && image.naturalWidth > 0));
  const altimeter = placeOf(panel, 'Tarvik_Altimeter');
  const box = await page.locator(`.edit-hit[data-edit-place="${altimeter.id}"]`).boundingBox();
  await page.mouse.move(box.x + box.width / 2, box.y + box.height / 2);
  await page.mouse.down();
  await page.mouse.move(box.x + box.width / 2 + 40, box.y + box.height / 2 + 2, {steps: 6});
  await page.locator('.edit-guide').first().waitFor();
  await pagePainted(page, server);
  await page.screenshot({path: path.join(output, 'edit-mode.png')});
  await page.mouse.up();
  console.log(`edit-mode.png in ${output}`);
} finally {
  await browser.close();
  await server.stop();
  rmSync(folder, {recursive: true, force: true});
}
