// What a designer can switch on over the gauges: click areas, element
// boxes (for a needle, the circle it can sweep), needle pivots, calibration
// points with their values, and the outlines of hidden elements. Drawn in the gauge's own pixels; `scale` is
// gauge pixels per panel pixel, so that lines keep their width on the panel.

import {elementBox, elementPoint} from './elements.js';
import {layOutLabels} from './label_layout.js';

export const overlayKinds = [
  {key: 'clickAreas', label: 'Click areas', colour: 'rgb(80, 200, 255)'},
  {key: 'elementBoxes', label: 'Element boxes', colour: 'rgb(255, 200, 60)'},
  {key: 'pivots', label: 'Needle pivots', colour: 'rgb(255, 90, 200)'},
  {key: 'calibration', label: 'Calibration points', colour: 'rgb(120, 255, 120)'},
  {key: 'hidden', label: 'Hidden elements', colour: 'rgb(255, 110, 80)'},
];
const colours = Object.fromEntries(overlayKinds.map(({key, colour}) => [key, colour]));

function strokeBox(context, box, colour, lineWidth, dashed = false) {
  context.strokeStyle = colour;
  context.lineWidth = lineWidth;
  context.setLineDash(dashed ? [4 * lineWidth, 3 * lineWidth] : []);
  context.strokeRect(box.x + lineWidth / 2, box.y + lineWidth / 2, box.width - lineWidth, box.height - lineWidth);
}

function strokeCircle(context, box, colour, lineWidth) {
  context.strokeStyle = colour;
  context.lineWidth = lineWidth;
  context.setLineDash([]);
  context.beginPath();
  context.arc(box.x + box.width / 2, box.y + box.height / 2, Math.max(0, box.width / 2 - lineWidth / 2), 0, 2 * Math.PI);
  context.stroke();
}

function cross(context, point, size, colour, lineWidth) {
  context.strokeStyle = colour;
  context.lineWidth = lineWidth;
  context.setLineDash([]);
  context.beginPath();
  context.moveTo(point.x + 0.5 - size, point.y + 0.5);
  context.lineTo(point.x + 0.5 + size, point.y + 0.5);
  context.moveTo(point.x + 0.5, point.y + 0.5 - size);
  context.lineTo(point.x + 0.5, point.y + 0.5 + size);
  context.stroke();
}

// Every needle's calibration points on the gauge: the labels of all of them
// are laid out together, since needles share a dial.
export function calibrationPoints(module) {
  return module.elements.filter((element) => element.kind === 'needle').flatMap((element) =>
    (element.calibration ?? []).map((entry) => ({...elementPoint(entry, 'point'), value: entry.value,
                                                 needle: element.index})));
}

// The calibration values beside their points, none over another.
export function calibrationLabels(context, points, scale) {
  return layOutLabels(points.map(({x, y, value, needle}) => ({x, y, text: String(value), set: needle})),
                      (text) => context.measureText(text).width, {height: 13 * scale, gap: 3 * scale});
}

export function paintOverlays(context, module, states, options, scale) {
  if (!options || !Object.values(options).some(Boolean)) return;
  const lineWidth = 1.5 * scale;
  context.save();
  context.font = `${11 * scale}px "DejaVu Sans", sans-serif`;
  context.textBaseline = 'top';
  module.elements.forEach((element, index) => {
    const state = states[index];
    const hidden = Boolean(state?.hidden);
    if (options.elementBoxes && element.kind !== 'static' && !hidden) {
      const paint = element.kind === 'needle' ? strokeCircle : strokeBox;
      paint(context, elementBox(element, state), colours.elementBoxes, lineWidth);
    }
    if (options.hidden && hidden) {
      strokeBox(context, elementBox(element, state), colours.hidden, lineWidth, true);
    }
    if (element.kind !== 'needle') return;
    if (options.pivots) cross(context, elementPoint(element, 'position'), 6 * scale, colours.pivots, lineWidth);
  });
  if (options.calibration) {
    const points = calibrationPoints(module);
    for (const point of points) cross(context, point, 3 * scale, colours.calibration, lineWidth);
    context.fillStyle = colours.calibration;
    for (const label of calibrationLabels(context, points, scale)) context.fillText(label.text, label.x, label.y);
  }
  if (options.clickAreas) {
    for (const area of module.click_areas ?? []) {
      const [x, y, width, height] = area.box;
      strokeBox(context, {x, y, width, height}, colours.clickAreas, lineWidth);
    }
  }
  context.restore();
}
