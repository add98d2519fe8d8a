// The layout edits as the bench takes them. The bench owns the panel file's
// text and every edit goes through it, so that several pages see one panel;
// the page learns the outcome from the event stream (`panel`) like any
// other page. Edits are sent one after another, in the order they were made,
// so that a run of arrow presses arrives as it was typed.

import {deleteJson, getJson, getText, postJson, sendJson} from './api.js';

let queue = Promise.resolve();

// Runs `request` after every edit asked for before it; its error is the
// caller's, and does not stop the edits after it.
function inTurn(request) {
  const result = queue.then(request);
  queue = result.catch(() => {});
  return result;
}

export const layout = {
  // `change`: any of x, y, width, height (a side null: left empty in the file).
  changePlace: (id, change) => inTurn(() => sendJson('PATCH', `/api/places/${id}`, change)),
  addPlace: (place) => inTurn(() => postJson('/api/places', place)),
  removePlace: (id) => inTurn(() => deleteJson(`/api/places/${id}`)),
  orderPlace: (id, index) => inTurn(() => postJson(`/api/places/${id}/order`, {index})),
  changeWindow: (number, keys) => inTurn(() => sendJson('PATCH', `/api/windows/${number}`, keys)),
  addWindow: (keys) => inTurn(() => postJson('/api/windows', keys)),
  removeWindow: (number) => inTurn(() => deleteJson(`/api/windows/${number}`)),
  undo: () => inTurn(() => postJson('/api/undo', {})),
  redo: () => inTurn(() => postJson('/api/redo', {})),
  save: () => inTurn(() => postJson('/api/panel/save', {})),
  reloadFromDisk: () => inTurn(() => postJson('/api/panel/reload', {})),
  // What a save would write, after the edits already sent.
  diff: () => inTurn(() => getText('/api/panel/diff')),
  palette: () => getJson('/api/palette'),
  bitmaps: () => getJson('/api/panel/bitmaps'),
};
