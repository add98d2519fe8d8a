// The gauges' bitmaps, fetched as PNG (pure black already transparent) when
// the panel is loaded and kept decoded for painting. A bitmap that cannot be
// had stays missing: the painter leaves its element undrawn, as the bench does.

import {apiUrl} from './api.js';

let loaded = new Map();  // url -> ImageBitmap, or null when it could not be had

export function bitmap(url) {
  return url ? loaded.get(url) ?? null : null;
}

async function fetchBitmap(url) {
  try {
    const response = await fetch(apiUrl(url), {cache: 'no-store'});
    if (!response.ok) return null;
    return await createImageBitmap(await response.blob(),
                                   {premultiplyAlpha: 'premultiply', colorSpaceConversion: 'none'});
  } catch {
    return null;
  }
}

// Every bitmap the modules' elements name, fetched afresh (a module reloaded
// from a changed file serves new bitmaps under the same URLs) and put in
// place all at once, so that the gauges keep their old pictures until then.
export async function loadBitmaps(modules) {
  const urls = [...new Set(modules.flatMap((module) => (module.elements ?? []).flatMap((element) =>
    [element.bitmap, element.mask_window, element.mask_overlay, ...(element.pictures ?? [])].filter(Boolean))))];
  const bitmaps = await Promise.all(urls.map(fetchBitmap));
  loaded = new Map(urls.map((url, index) => [url, bitmaps[index]]));
}
