// The text of a string element, as the bench's renderer draws it
// (bench/render/string_painter.h): DejaVu Sans Condensed Bold at 0.5625 of
// the box's height, from the box's left edge, centred in its height, clipped
// to the box, in the fore colour (0x00BBGGRR). The back colour, pure black in
// every gauge, is transparent. The text arrives already read as Latin-1.

import {elementPoint} from './elements.js';

const textHeightPerBoxHeight = 0.5625;
const largestTextHeight = 512;

function cssColour(colour) {
  return `rgb(${colour & 0xff}, ${(colour >> 8) & 0xff}, ${(colour >> 16) & 0xff})`;
}

export function paintString(context, element, text) {
  const position = elementPoint(element, 'position');
  const width = element.box_width ?? 0;
  const height = element.box_height ?? 0;
  const size = Math.min(height * textHeightPerBoxHeight, largestTextHeight);
  context.save();
  context.beginPath();
  context.rect(position.x, position.y, width, height);
  context.clip();
  context.font = `bold ${size}px "DejaVu Sans Condensed", "DejaVu Sans"`;
  context.fontStretch = 'condensed';
  context.fillStyle = cssColour(element.fore_color ?? 0xffffff);
  context.textBaseline = 'alphabetic';
  context.textAlign = 'left';
  // The line's height is the font's ascent and descent, rounded to pixels as
  // the renderer's layout is; its top is centred in the box.
  const metrics = context.measureText(text);
  const lineHeight = Math.round(metrics.fontBoundingBoxAscent + metrics.fontBoundingBoxDescent);
  const top = position.y + (height - lineHeight) / 2;
  context.fillText(text, position.x, top + metrics.fontBoundingBoxAscent);
  context.restore();
}
