// A gauge resized by one of its eight handles. A handle is named by the sides
// it moves: `h` -1 (left), 0 or 1 (right), `v` -1 (top), 0 or 1 (bottom).
// A gauge's art is a bitmap, so it keeps its aspect unless asked not to; the
// side the panel file leaves empty stays empty unless the designer sets it.

import {snapEdge} from './snapping.js';

export const handles = [
  {h: -1, v: -1, cursor: 'nwse-resize'}, {h: 0, v: -1, cursor: 'ns-resize'}, {h: 1, v: -1, cursor: 'nesw-resize'},
  {h: 1, v: 0, cursor: 'ew-resize'}, {h: 1, v: 1, cursor: 'nwse-resize'}, {h: 0, v: 1, cursor: 'ns-resize'},
  {h: -1, v: 1, cursor: 'nesw-resize'}, {h: -1, v: 0, cursor: 'ew-resize'},
];

// The box `start` becomes when handle `handle` is dragged by (dx, dy) units:
// the moved edges snapped (`lines`, `snap` as snapping.js takes them; no
// `lines`: no snapping), at least one unit a side, whole units. With
// `keepAspect` the width leads where the handle moves a left or right side,
// else the height, and the corner or side opposite the handle stays put.
// Gives {box, guides}.
export function resizedBox(start, handle, dx, dy, {keepAspect, lines, snap}) {
  const guides = {xs: [], ys: []};
  const moved = (edge, lineSet, guideList) => {
    if (!lines) return edge;
    const snapped = snapEdge(edge, lineSet, snap);
    if (snapped.guide !== null) guideList.push(snapped.guide);
    return snapped.edge;
  };
  let left = start.x;
  let right = start.x + start.width;
  let top = start.y;
  let bottom = start.y + start.height;
  if (handle.h < 0) left = moved(start.x + dx, lines?.xs, guides.xs);
  if (handle.h > 0) right = moved(right + dx, lines?.xs, guides.xs);
  if (handle.v < 0) top = moved(start.y + dy, lines?.ys, guides.ys);
  if (handle.v > 0) bottom = moved(bottom + dy, lines?.ys, guides.ys);
  let width = Math.max(1, Math.round(right - left));
  let height = Math.max(1, Math.round(bottom - top));
  if (keepAspect) {
    const aspect = start.width / start.height;
    if (handle.h !== 0) {
      height = Math.max(1, Math.round(width / aspect));
      guides.ys = [];  // the height follows the width, wherever its edge was drawn
    } else {
      width = Math.max(1, Math.round(height * aspect));
    }
  }
  const x = handle.h < 0 ? Math.round(start.x + start.width - width) : start.x;
  const y = handle.v < 0 ? Math.round(start.y + start.height - height) : start.y;
  return {box: {x, y, width, height}, guides};
}

// What a resize writes into the gauge's line: its corner where it moved, and
// the sides: both when the aspect is free; with the aspect kept, the sides the
// file already gives, or, where it gives none, the side the handle leads.
export function resizeChange(place, box, handle, keepAspect) {
  const change = {};
  if (box.x !== place.box.x) change.x = box.x;
  if (box.y !== place.box.y) change.y = box.y;
  const written = place.place ?? {width: place.box.width, height: place.box.height};
  let sides;
  if (!keepAspect) sides = ['width', 'height'];
  else sides = ['width', 'height'].filter((side) => written[side] !== null && written[side] !== undefined);
  if (sides.length === 0) sides = [handle.h !== 0 ? 'width' : 'height'];
  for (const side of sides) change[side] = box[side];
  return change;
}
