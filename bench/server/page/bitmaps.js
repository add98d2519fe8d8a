// The gauges' bitmaps, each fetched once as PNG (pure black already
// transparent) and kept decoded for painting. A bitmap that cannot be had
// stays missing: the painter leaves its element undrawn, as the bench does.

import {apiUrl} from './api.js';

const loaded = new Map();   // url -> ImageBitmap, or null when it failed
const pending = new Map();  // url -> Promise

export function bitmap(url) {
  return url ? loaded.get(url) ?? null : null;
}

function load(url) {
  if (loaded.has(url)) return Promise.resolve();
  if (!pending.has(url)) {
    const request = fetch(apiUrl(url), {cache: 'no-store'})
        .then((response) => (response.ok ? response.blob() : Promise.reject(new Error(response.status))))
        .then((blob) => createImageBitmap(blob, {premultiplyAlpha: 'premultiply', colorSpaceConversion: 'none'}))
        .then((image) => loaded.set(url, image), () => loaded.set(url, null))
        .finally(() => pending.delete(url));
    pending.set(url, request);
  }
  return pending.get(url);
}

function moduleBitmapUrls(module) {
  return (module.elements ?? []).flatMap((element) =>
    [element.bitmap, element.mask_window, element.mask_overlay, ...(element.pictures ?? [])].filter(Boolean));
}

// Every bitmap a module's elements name, loaded.
export function loadModuleBitmaps(module) {
  return Promise.all(moduleBitmapUrls(module).map(load));
}

// A module reloaded from a changed file serves new bitmaps under the same URLs.
export function forgetModuleBitmaps(module) {
  for (const url of moduleBitmapUrls(module)) loaded.delete(url);
}
