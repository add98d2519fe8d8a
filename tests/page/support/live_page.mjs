// Reading the live page in the browser: its gauge canvases' pixels, and
// pictures decoded the same way for comparison.

import {startServer} from './bench_server.mjs';
import {openBrowser, patienceMs} from './browser.mjs';
import {shippedModules, shippedPanel} from './paths.mjs';

// The shipped aircraft panel served, a browser, and the page open on it:
// {server, browser, page, panel}. closeLivePanel ends what it started.
export async function openShippedLivePanel() {
  const server = await startServer({panel: shippedPanel, gauges: [shippedModules]});
  const browser = await openBrowser();
  return {server, browser, ...(await openLivePanel(browser, server))};
}

export async function closeLivePanel({server, browser}) {
  await browser?.close();
  await server?.stop();
}

export async function openLivePanel(browser, server) {
  const page = await browser.newPage();
  const panel = await server.get('/api/panel');
  await page.goto(server.url);
  await waitForPanelShown(page, panel);
  return {page, panel};
}

// Waits until the page shows every place of `panel` and has painted a frame.
export async function waitForPanelShown(page, panel) {
  await page.waitForFunction((count) => document.querySelectorAll('canvas.gauge').length === count,
                             panel.places.length);
  await page.waitForFunction(() => document.getElementById('frame').textContent !== '');
}

// The place of `panel` that shows `module`, and the module called `name`, as
// GET /api/panel describes them.
export const placeOf = (panel, module) => panel.places.find((place) => place.module === module);
export const moduleNamed = (panel, name) => panel.modules.find((module) => module.name === name);

// Raw RGBA bytes cross from the page as base64: far quicker than as a list of numbers.
async function pixelsFromPage(page, read, argument) {
  const {width, height, base64} = await page.evaluate(read, argument);
  return {width, height, data: new Uint8Array(Buffer.from(base64, 'base64'))};
}

// In the page: `data` (a Uint8ClampedArray) as base64.
function base64Of(data) {
  let text = '';
  const chunk = 0x8000;
  for (let start = 0; start < data.length; start += chunk) {
    text += String.fromCharCode.apply(null, data.subarray(start, start + chunk));
  }
  return btoa(text);
}

// The pixels of place `id`'s canvas, at the gauge's own size: {width, height, data}.
// A canvas the page has just built afresh (the panel reloaded) is read once
// its first frame is painted on it.
export function canvasPixels(page, id) {
  return pixelsFromPage(page, async ([placeId, encode]) => {
    const canvas = document.querySelector(`canvas.gauge[data-place="${placeId}"]`);
    while (canvas.isConnected && canvas.dataset.frame === undefined) {
      await new Promise((resolve) => requestAnimationFrame(resolve));
    }
    const {data} = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height);
    return {width: canvas.width, height: canvas.height, base64: new Function(`return ${encode}`)()(data)};
  }, [id, base64Of.toString()]);
}

// A PNG file's pixels, decoded by the browser as it decodes the page's own.
export function pngPixels(page, png) {
  return pixelsFromPage(page, async ([source, encode]) => {
    const bytes = Uint8Array.from(atob(source), (character) => character.charCodeAt(0));
    const image = await createImageBitmap(new Blob([bytes], {type: 'image/png'}),
                                          {premultiplyAlpha: 'none', colorSpaceConversion: 'none'});
    const canvas = new OffscreenCanvas(image.width, image.height);
    const context = canvas.getContext('2d');
    context.drawImage(image, 0, 0);
    const {data} = context.getImageData(0, 0, image.width, image.height);
    return {width: image.width, height: image.height, base64: new Function(`return ${encode}`)()(data)};
  }, [png.toString('base64'), base64Of.toString()]);
}

// The share of pixels whose colour (on black: a transparent pixel is black)
// differs by more than `threshold` in any channel.
export function differingShare(a, b, threshold) {
  if (a.width !== b.width || a.height !== b.height) return 1;
  let differing = 0;
  for (let index = 0; index < a.data.length; index += 4) {
    const alphaA = a.data[index + 3] / 255;
    const alphaB = b.data[index + 3] / 255;
    for (let channel = 0; channel < 3; ++channel) {
      if (Math.abs(a.data[index + channel] * alphaA - b.data[index + channel] * alphaB) > threshold) {
        differing += 1;
        break;
      }
    }
  }
  return differing / (a.width * a.height);
}

export function pixelAt(pixels, x, y) {
  const index = (Math.round(y) * pixels.width + Math.round(x)) * 4;
  return pixels.data.slice(index, index + 4);
}

// Waits until the page has painted frame `frame` or a later one: the canvases
// then show what that frame placed. By default the frame after the server's
// latest, the first to run after every change made so far.
export async function pagePainted(page, server, frame = undefined) {
  const wanted = frame ?? (await server.get('/api/state')).frame + 1;
  await page.waitForFunction(
      (least) => [document.getElementById('frame'), ...document.querySelectorAll('canvas.gauge')]
                     .every((painted) => Number(painted.dataset.frame) >= least),
      wanted);
}

export async function until(what, read, timeoutMs = patienceMs) {
  const deadline = Date.now() + timeoutMs;
  for (;;) {
    const value = await read();
    if (value) return value;
    if (Date.now() > deadline) throw new Error(`timed out waiting for ${what}`);
    await new Promise((resolve) => setTimeout(resolve, 50));
  }
}
