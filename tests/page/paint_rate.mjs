// The page's frame rate in headless Chromium with the whole aircraft panel:
// the server runs at 60 frames a second, and for a few seconds the page
// counts its display refreshes and the frames it painted.
//
//   GAUGE_BENCH=build/native/bench/gauge-bench GAUGE_SOURCE_ROOT=. node tests/page/paint_rate.mjs [seconds]

import {startServer} from './support/bench_server.mjs';
import {openBrowser} from './support/browser.mjs';
import {openLivePanel, placeOf} from './support/live_page.mjs';
import {shippedModules, shippedPanel} from './support/paths.mjs';

const seconds = Number(process.argv[2] ?? 5);
const server = await startServer({panel: shippedPanel, gauges: [shippedModules], rate: 60});
const browser = await openBrowser();
try {
  const {page, panel} = await openLivePanel(browser, server);
  await server.post('/api/preset', {preset: 'cruise'});
  // Every gauge moving: the airspeed sweeps while the page is timed.
  const sweep = setInterval(() => server.post('/api/tokens', {'0x3D': 40 + 100 * Math.random()}).catch(() => {}), 50);
  await page.waitForTimeout(1000);
  const measure = (duration) => page.evaluate((duration) => new Promise((resolve) => {
    const frameText = document.getElementById('frame');
    let refreshes = 0;
    let painted = 0;
    let last = frameText.textContent;
    const frameNumber = () => Number(/frame (\d+)/.exec(frameText.textContent)?.[1] ?? 0);
    const firstFrame = frameNumber();
    const start = performance.now();
    function count(now) {
      refreshes += 1;
      if (frameText.textContent !== last) {
        painted += 1;
        last = frameText.textContent;
      }
      if (now - start < duration * 1000) requestAnimationFrame(count);
      else resolve({refreshes, painted, ran: frameNumber() - firstFrame, elapsed: (now - start) / 1000});
    }
    requestAnimationFrame(count);
  }), duration);
  const report = (what, result) => console.log(
      `${panel.places.length} gauges, ${what}, ${result.elapsed.toFixed(1)} s: ` +
      `${(result.refreshes / result.elapsed).toFixed(1)} display refreshes/s, ` +
      `${(result.painted / result.elapsed).toFixed(1)} new frames painted/s, ` +
      `the server ran ${(result.ran / result.elapsed).toFixed(1)} frames/s`);
  report('nothing inspected', await measure(seconds));
  // The inspector's table follows the sweeping airspeed too.
  await page.locator(`canvas.gauge[data-place="${placeOf(panel, 'Tarvon_Airspeed').id}"]`).hover();
  report('the airspeed inspected', await measure(seconds));
  clearInterval(sweep);
} finally {
  await browser.close();
  await server.stop();
}
