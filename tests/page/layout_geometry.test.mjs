// Edit mode's geometry without a browser: what a resize writes into a gauge
// line (a side the file leaves empty stays empty), where a snapped box
// lands, the arrangements, and where a gauge from the palette goes. The
// page's own modules, run by node.

import assert from 'node:assert/strict';
import {test} from 'node:test';

import {align, distribute} from '../../bench/page/arrange.js';
import {placeForNew} from '../../bench/page/placing.js';
import {handles, resizeChange, resizedBox} from '../../bench/page/resizing.js';
import {snapLines, snapMove} from '../../bench/page/snapping.js';

const handle = (h, v) => handles.find((candidate) => candidate.h === h && candidate.v === v);
const vsi = {x: 592, y: 341, width: 256, height: 253};

test('a resize keeps the aspect, the opposite corner staying, unless the aspect is free', () => {
  const cases = [
    {handle: handle(1, 1), dx: 40, dy: 0, keepAspect: true, box: {x: 592, y: 341, width: 296, height: 293}},
    {handle: handle(-1, -1), dx: 40, dy: 99, keepAspect: true, box: {x: 632, y: 381, width: 216, height: 213}},
    {handle: handle(0, 1), dx: 0, dy: 20, keepAspect: true, box: {x: 592, y: 341, width: 276, height: 273}},
    {handle: handle(0, 1), dx: 0, dy: 20, keepAspect: false, box: {x: 592, y: 341, width: 256, height: 273}},
    {handle: handle(-1, 0), dx: 300, dy: 0, keepAspect: false, box: {x: 847, y: 341, width: 1, height: 253}},
  ];
  for (const {handle: grip, dx, dy, keepAspect, box} of cases) {
    assert.deepEqual(resizedBox(vsi, grip, dx, dy, {keepAspect}).box, box, JSON.stringify({grip, dx, dy, keepAspect}));
  }
});

test('a resize writes the sides the line gives, one where it gives none, both when the aspect is free', () => {
  const placeWith = (width, height) => ({box: vsi, place: {x: 592, y: 341, width, height}});
  const bigger = {x: 592, y: 341, width: 296, height: 293};
  const cases = [
    {place: placeWith(256, 253), handle: handle(1, 1), keepAspect: true, change: {width: 296, height: 293}},
    {place: placeWith(256, null), handle: handle(1, 1), keepAspect: true, change: {width: 296}},
    {place: placeWith(null, 253), handle: handle(1, 0), keepAspect: true, change: {height: 293}},
    {place: placeWith(null, null), handle: handle(1, 0), keepAspect: true, change: {width: 296}},
    {place: placeWith(null, null), handle: handle(0, 1), keepAspect: true, change: {height: 293}},
    {place: placeWith(256, null), handle: handle(1, 1), keepAspect: false, change: {width: 296, height: 293}},
  ];
  for (const {place, handle: grip, keepAspect, change} of cases) {
    assert.deepEqual(resizeChange(place, bigger, grip, keepAspect), change, JSON.stringify({place, keepAspect}));
  }
  assert.deepEqual(resizeChange(placeWith(256, 253), {x: 552, y: 341, width: 296, height: 293}, handle(-1, 0), true),
                   {x: 552, width: 296, height: 293}, 'a left handle moves the corner too');
});

test('a moved box snaps to the nearest edge or centre within reach, else to the grid', () => {
  const lines = snapLines(1660, 700, [{x: 48, y: 66, width: 256, height: 253}]);
  const cases = [
    // the left edge 3 from the neighbour's right edge (304); the top on its top
    {box: {x: 307, y: 66, width: 256, height: 253}, snapped: {dx: -3, dy: 0, guides: {xs: [304], ys: [66]}}},
    // the centre on the neighbour's centre, the bottom on the window's
    {box: {x: 100, y: 440, width: 150, height: 256}, snapped: {dx: 1, dy: 4, guides: {xs: [176], ys: [700]}}},
    // nothing within reach: the near edges to the grid
    {box: {x: 647, y: 104, width: 256, height: 253}, snapped: {dx: 3, dy: -4, guides: {xs: [], ys: []}}},
  ];
  for (const {box, snapped} of cases) assert.deepEqual(snapMove(box, lines, {reach: 8, grid: 10}), snapped);
  assert.deepEqual(snapMove(cases[2].box, lines, {reach: 8, grid: 0}), {dx: 0, dy: 0, guides: {xs: [], ys: []}});
});

test('aligning and distributing move only along their axis, the outermost staying', () => {
  const boxes = [{id: 1, x: 0, y: 0, width: 10, height: 10}, {id: 2, x: 15, y: 5, width: 20, height: 30},
                 {id: 3, x: 100, y: 2, width: 20, height: 10}];
  assert.deepEqual(align(boxes, 'right'), {1: {x: 110, y: 0}, 2: {x: 100, y: 5}, 3: {x: 100, y: 2}});
  assert.deepEqual(align(boxes, 'middle'), {1: {x: 0, y: 13}, 2: {x: 15, y: 3}, 3: {x: 100, y: 13}});
  // 120 wide, 50 of it boxes: gaps of 35
  assert.deepEqual(distribute(boxes, 'x'), {1: {x: 0, y: 0}, 2: {x: 45, y: 5}, 3: {x: 100, y: 2}});
});

test('a gauge from the palette takes its neighbours\' size with its own aspect, clear of them where there is room', () => {
  const art = {width: 342, height: 338};
  const covers = (a, b) => a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
  // A row of three 171 × 169 gauges and a wide one across the middle of a 720 × 400 window: the one
  // spot left is right of the row, above the wide one.
  const row = [{x: 0, y: 0, width: 171, height: 169}, {x: 180, y: 0, width: 171, height: 169},
               {x: 360, y: 0, width: 171, height: 169}, {x: 0, y: 180, width: 700, height: 60}];
  const cases = [
    {what: 'among neighbours', window: {width: 720, height: 400}, others: row,
     box: {x: 531, y: 11, width: 171, height: 169}},
    {what: 'over a background that fills its window: the art fitted in', window: {width: 800, height: 180},
     others: [{x: 0, y: 0, width: 800, height: 180}], box: {x: 310, y: 0, width: 182, height: 180}},
    {what: 'in an empty window larger than the art: its own size, in the middle', window: {width: 1000, height: 800},
     others: [], box: {x: 330, y: 230, width: 342, height: 338}},
    {what: 'with no room left: in the middle all the same', window: {width: 342, height: 338},
     others: [{x: 0, y: 0, width: 171, height: 338}, {x: 171, y: 0, width: 171, height: 338}],
     box: {x: 86, y: 85, width: 171, height: 169}},
  ];
  for (const {what, window, others, box} of cases) {
    const placed = placeForNew(art, window, others);
    assert.deepEqual(placed, box, what);
  }
  const placed = placeForNew(art, cases[0].window, row);
  assert.ok(!row.some((other) => covers(placed, other)), 'the new gauge covers a neighbour');
  assert.ok(Math.abs(placed.width / placed.height - art.width / art.height) < 0.01, 'the aspect changed');
});
