// The page in edit mode while a gauge is dragged, in headless Chromium with
// the whole aircraft panel running at 60 frames a second (on a copy of its
// folder): the display refreshes per second, and the time from a pointer
// move to the frame that shows the gauge moved (the move's event to the end
// of the page's rendering of it). The mouse goes round in circles on the
// airspeed, as a designer's hand does, for a few seconds.
//
//   GAUGE_BENCH=build/native/bench/gauge-bench GAUGE_SOURCE_ROOT=. node tests/page/edit_drag_rate.mjs [seconds]

import {cpSync, mkdtempSync, rmSync} from 'node:fs';
import {tmpdir} from 'node:os';
import path from 'node:path';

import {startServer} from './support/bench_server.mjs';
import {openBrowser} from './support/browser.mjs';
import {openLivePanel, placeOf} from './support/live_page.mjs';
import {shippedModules, shippedPanel} from './support/paths.mjs';

const seconds = Number(process.argv[2] ?? 5);
const folder = mkdtempSync(path.join(tmpdir(), 'gauge-edit-rate-'));
cpSync(path.dirname(shippedPanel), folder, {recursive: true, dereference: true});
const server = await startServer({panel: path.join(folder, 'panel.cfg'), gauges: [shippedModules], rate: 60});
const browser = await openBrowser();
try {
  const {page, panel} = await openLivePanel(browser, server);
  await server.post('/api/preset', {preset: 'cruise'});
  const sweep = setInterval(() => server.post('/api/tokens', {'0x3D': 40 + 100 * Math.random()}).catch(() => {}), 50);
  await page.locator('[data-zoom="1"]').click();
  await page.locator('#edit-toggle').click();
  const airspeed = placeOf(panel, 'Tarvon_Airspeed');
  const box = await page.locator(`.edit-hit[data-edit-place="${airspeed.id}"]`).boundingBox();
  const centre = {x: box.x + box.width / 2, y: box.y + box.height / 2};

  // In the page: every display refresh counted; each pointer move's time to
  // the end of the frame in which the gauge's canvas stands somewhere new.
  await page.evaluate((id) => {
    const canvas = () => document.querySelector(`canvas.gauge[data-place="${id}"]`);
    const measured = {refreshes: 0, latencies: [], start: performance.now(), running: true};
    let waiting = [];
    let shown = '';
    document.addEventListener('pointermove', (event) => waiting.push(event.timeStamp), true);
    const channel = new MessageChannel();
    let frameMoves = [];
    channel.port1.onmessage = () => {
      const now = performance.now();
      for (const time of frameMoves) measured.latencies.push(now - time);
      frameMoves = [];
    };
    function refresh() {
      measured.refreshes += 1;
      const place = canvas() ? `${canvas().style.left},${canvas().style.top}` : '';
      if (place !== shown) {
        shown = place;
        frameMoves = waiting;
        waiting = [];
        channel.port2.postMessage(null);  // runs once this frame is rendered
      }
      if (measured.running) requestAnimationFrame(refresh);
    }
    requestAnimationFrame(refresh);
    window.dragMeasure = measured;
  }, airspeed.id);

  await page.mouse.move(centre.x, centre.y);
  await page.mouse.down();
  const began = Date.now();
  let turn = 0;
  while (Date.now() - began < seconds * 1000) {
    turn += 0.15;
    await page.mouse.move(centre.x + 60 * Math.cos(turn) - 60, centre.y + 40 * Math.sin(turn));
  }
  const result = await page.evaluate(() => {
    const measured = window.dragMeasure;
    measured.running = false;
    const elapsed = (performance.now() - measured.start) / 1000;
    const sorted = [...measured.latencies].sort((a, b) => a - b);
    const at = (share) => sorted[Math.min(sorted.length - 1, Math.floor(share * sorted.length))];
    return {elapsed, refreshes: measured.refreshes, moves: sorted.length, median: at(0.5), p95: at(0.95)};
  });
  await page.mouse.up();
  clearInterval(sweep);
  const state = await server.get('/api/state');
  console.log(`${panel.places.length} gauges, the airspeed dragged in edit mode, ${result.elapsed.toFixed(1)} s: ` +
              `${(result.refreshes / result.elapsed).toFixed(1)} display refreshes/s; ` +
              `pointer move to the gauge painted there: median ${result.median.toFixed(1)} ms, ` +
              `95th percentile ${result.p95.toFixed(1)} ms (${result.moves} moves); server at frame ${state.frame}`);
} finally {
  await browser.close();
  await server.stop();
  rmSync(folder, {recursive: true, force: true});
}
