// Pictures of the live page on a tablet, held either way round, for the
// README: the aircraft's panel in the climb-out of the circuit, the
// altimeter in the inspector (tapped), the drawer closed in landscape and
// open in portrait, and the panel alone in full screen in landscape:
// tablet-landscape.png, tablet-portrait.png, tablet-full-screen.png.
//
//   GAUGE_BENCH=build/native/bench/gauge-bench GAUGE_SOURCE_ROOT=. node tests/page/tablet_screenshots.mjs docs

import path from 'node:path';

import {startServer} from './support/bench_server.mjs';
import {openBrowser} from './support/browser.mjs';
import {moduleNamed, openLivePanel, pagePainted, placeOf} from './support/live_page.mjs';
import {shippedModules, shippedPanel, sourceRoot} from './support/paths.mjs';

const folder = process.argv[2] ?? '.';
const circuit = path.join(sourceRoot, 'scenarios', 'circuit.csv');

const server = await startServer({panel: shippedPanel, gauges: [shippedModules]});
try {
  for (const {name, width, height, drawer} of [{name: 'landscape', width: 1024, height: 768, drawer: false},
                                                {name: 'portrait', width: 768, height: 1024, drawer: true}]) {
    const fullScreen = !drawer;
    const browser = await openBrowser({width, height, touch: true});
    try {
      const {page, panel} = await openLivePanel(browser, server);
      await page.locator('#timeline-file').setInputFiles(circuit);
      await page.waitForFunction(() => document.getElementById('timeline-time').textContent.includes('circuit.csv'));
      await server.post('/api/playback', {seek: 181.5});
      const altimeter = placeOf(panel, 'Tarvik_Altimeter');
      const module = moduleNamed(panel, 'Tarvik_Altimeter');
      const box = await page.locator(`canvas.gauge[data-place="${altimeter.id}"]`).boundingBox();
      await page.touchscreen.tap(box.x + box.width / 2, box.y + box.height * 0.3);
      await page.locator('#inspector h3').waitFor();
      await pagePainted(page, server);
      if (drawer) {
        await page.locator('#drawer-toggle').tap();
        await page.waitForFunction(() => getComputedStyle(document.getElementById('side-bar')).transform === 'none');
      }
      await page.screenshot({path: path.join(folder, `tablet-${name}.png`)});
      if (fullScreen) {
        await page.locator('#screen-enter').tap();
        await page.locator('body.screen-view').waitFor();
        await pagePainted(page, server);
        await page.screenshot({path: path.join(folder, 'tablet-full-screen.png')});
      }
      console.log(`${name}: ${module.name} inspected, pictures in ${folder}`);
    } finally {
      await browser.close();
    }
  }
} finally {
  await server.stop();
}
