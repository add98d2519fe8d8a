// The text of a string element, as the bench's renderer draws it
// (bench/render/string_painter.h): DejaVu Sans Condensed Bold at 0.5625 of
// the box's height, from the box's left edge, centred in its height, clipped
// to the box, in the fore colour (0x00BBGGRR). The back colour, pure black in
// every gauge, is transparent. The text arrives already read as Latin-1.

import {elementPoint} from './elements.js';

const textHeightPerBoxHeight = 0.5625;
const largestTextHeight = 512;
const faceFamilies = '"DejaVu Sans Condensed", "DejaVu Sans"';

function cssColour(colour) {
  return `rgb(${colour & 0xff}, ${(colour >> 8) & 0xff}, ${(colour >> 16) & 0xff})`;
}

// The face's ascent and descent per pixel of size. The browser reports them
// in whole pixels, so they are read at a size where that rounding is lost.
let metrics = null;
function faceMetrics(context) {
  if (!metrics) {
    const size = 2048;
    context.save();
    context.font = `bold ${size}px ${faceFamilies}`;
    context.fontStretch = 'condensed';
    const measured = context.measureText('');
    context.restore();
    metrics = {ascent: measured.fontBoundingBoxAscent / size, descent: measured.fontBoundingBoxDescent / size};
  }
  return metrics;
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
  context.font = `bold ${size}px ${faceFamilies}`;
  context.fontStretch = 'condensed';
  context.fillStyle = cssColour(element.fore_color ?? 0xffffff);
  context.textBaseline = 'alphabetic';
  context.textAlign = 'left';
  // The renderer's layout is as tall as the face's ascent and descent, rounded
  // up to whole pixels, and centred in the box; the glyphs stand on a baseline
  // at whole pixels.
  const face = faceMetrics(context);
  const lineHeight = Math.ceil((face.ascent + face.descent) * size);
  const top = position.y + (height - lineHeight) / 2;
  context.fillText(text, position.x, Math.round(top + face.ascent * size));
  context.restore();
}
