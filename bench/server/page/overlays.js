// What a designer can switch on over the gauges: click areas, element
// boxes, needle pivots, calibration points with their values, and the
// outlines of hidden elements. Drawn in the gauge's own pixels; `scale` is
// gauge pixels per panel pixel, so that lines keep their width on the panel.

import {elementBox, elementPoint} from './elements.js';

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

function calibrationPoints(element) {
  return (element.calibration ?? []).map((entry) => ({...elementPoint(entry, 'point'), value: entry.value}));
}

export function paintOverlays(context, module, states, options, scale) {
  if (!options || !Object.values(options).some(Boolean)) return;
  const lineWidth = 1.5 * scale;
  context.save();
  context.font = `${11 * scale}px "DejaVu Sans", sans-serif`;
  context.textBaseline = 'bottom';
  module.elements.forEach((element, index) => {
    const state = states[index];
    const hidden = Boolean(state?.hidden);
    if (options.elementBoxes && element.kind !== 'static' && !hidden) {
      strokeBox(context, elementBox(element, state), colours.elementBoxes, lineWidth);
    }
    if (options.hidden && hidden) {
      strokeBox(context, elementBox(element, state), colours.hidden, lineWidth, true);
    }
    if (element.kind !== 'needle') return;
    if (options.pivots) cross(context, elementPoint(element, 'position'), 6 * scale, colours.pivots, lineWidth);
    if (options.calibration) {
      for (const point of calibrationPoints(element)) {
        cross(context, point, 3 * scale, colours.calibration, lineWidth);
        context.fillStyle = colours.calibration;
        context.fillText(String(point.value), point.x + 3 * scale, point.y - 2 * scale);
      }
    }
  });
  if (options.clickAreas) {
    for (const area of module.click_areas ?? []) {
      const [x, y, width, height] = area.box;
      strokeBox(context, {x, y, width, height}, colours.clickAreas, lineWidth);
    }
  }
  context.restore();
}
