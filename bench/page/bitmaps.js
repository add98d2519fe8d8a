// The gauges' bitmaps, fetched as PNG (pure black already transparent) when
// the panel is loaded and kept decoded for painting. A bitmap that cannot be
// had stays missing: the painter leaves its element undrawn, as the bench does.

import {apiUrl} from './api.js';

let loaded = new Map();  // url -> ImageBitmap, or null when it could not be had

export function bitmap(url) {
  return url ? loaded.get(url) ?? null : null;
}

// A module late with its frames cannot give its bitmaps (503): they are
// asked for again, a second apart, while the panel goes on without them; once
// one comes, the panel is loaded afresh, with them.
const lateRetries = 30;
const lateRetryMs = 1000;

function decoded(response) {
  return response.blob().then((blob) => createImageBitmap(blob, {premultiplyAlpha: 'premultiply',
                                                                colorSpaceConversion: 'none'}));
}

// The bitmap, null when it cannot be had; `late` is told of one to ask for again.
async function fetchBitmap(url, late) {
  try {
    const response = await fetch(apiUrl(url), {cache: 'no-store'});
    if (response.status === 503) late(url);
    if (!response.ok) return null;
    return await decoded(response);
  } catch {
    return null;
  }
}

function askAgain(url, bitmaps, left, arrived) {
  setTimeout(async () => {
    if (loaded !== bitmaps) return;  // the panel has been loaded afresh since
    const bitmap = await fetchBitmap(url, () => {
      if (left > 1) askAgain(url, bitmaps, left - 1, arrived);
    });
    if (bitmap && loaded === bitmaps) arrived();
  }, lateRetryMs);
}

function urlsOf(modules) {
  return modules.flatMap((module) => (module.elements ?? []).flatMap((element) =>
    [element.bitmap, element.mask_window, element.mask_overlay, ...(element.pictures ?? [])].filter(Boolean)));
}

// A module is the same as before when it was opened as often and runs: its
// bitmaps are those already here. A layout edit changes no module, so the
// page does not fetch every bitmap again for each one.
function sameModule(before, module) {
  return before && before.loads === module.loads && before.state === module.state && module.state === 'running';
}

// Every bitmap the modules' elements name, fetched afresh (a module reloaded
// from a changed file serves new bitmaps under the same URLs) and put in
// place all at once, so that the gauges keep their old pictures until then;
// those of modules unchanged since `previous` (the modules as last loaded)
// that were had are kept. `arrived` is called when a bitmap that was late can
// be had.
export async function loadBitmaps(modules, arrived, previous = []) {
  const before = new Map(previous.map((module) => [module.name, module]));
  const kept = new Set(urlsOf(modules.filter((module) => sameModule(before.get(module.name), module)))
                           .filter((url) => loaded.get(url)));
  const urls = [...new Set(urlsOf(modules))];
  const late = [];
  const bitmaps = await Promise.all(urls.map((url) =>
    kept.has(url) ? loaded.get(url) : fetchBitmap(url, (lateUrl) => late.push(lateUrl))));
  loaded = new Map(urls.map((url, index) => [url, bitmaps[index]]));
  for (const url of late) askAgain(url, loaded, lateRetries, arrived);
}
