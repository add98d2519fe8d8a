// Paints one gauge at its own size from its bitmaps and the placements of a
// frame, as the bench's PNG renderer does (bench/render/gauge_renderer.h):
// the chain from the root down, each element over those before it.
//
// - static image, icon: the bitmap (an icon's chosen picture) with its
//   top-left corner on the position.
// - needle: the bitmap, drawn pointing right, turned about its pivot (the
//   offset) so that it points at its angle, clockwise from straight up, with
//   the pivot's pixel on the position's pixel.
// - moving image: the bitmap shifted through the mask's window, then the
//   mask's overlay over it.
// - sprite: the bitmap's texture centre (the offset) on the mask's centre
//   pixel, shifted and turned there, seen through the mask's window, then the
//   overlay.
// - string: see string_painter.js.
// Hidden elements, and those the frame gives no placement, are not drawn.

import {bitmap} from './bitmaps.js';
import {paintString} from './string_painter.js';
import {elementPoint, isDrawn} from './elements.js';

const radiansPerDegree = Math.PI / 180;
// Points in the records name pixels; a turn about a point turns about that
// pixel's centre.
const pixelCentre = 0.5;

// Moving images and sprites are composed through their mask here first.
const scratch = new OffscreenCanvas(1, 1);
const scratchContext = scratch.getContext('2d');

function paintNeedle(context, element, state) {
  const needle = bitmap(element.bitmap);
  if (!needle) return;
  const position = elementPoint(element, 'position');
  const pivot = elementPoint(element, 'offset');
  context.save();
  context.translate(position.x + pixelCentre, position.y + pixelCentre);
  context.rotate((state.angle - 90) * radiansPerDegree);  // the bitmap points right, toward 90 degrees
  context.translate(-(pivot.x + pixelCentre), -(pivot.y + pixelCentre));
  context.drawImage(needle, 0, 0);
  context.restore();
}

// `placeMoving(scratchContext, window)` draws the moving bitmap in the
// window's own coordinates; what the window lets through, then the mask's
// overlay, goes onto the gauge at the element's position.
function paintThroughMask(context, element, placeMoving) {
  const moving = bitmap(element.bitmap);
  const window = bitmap(element.mask_window);
  const overlay = bitmap(element.mask_overlay);
  if (!moving || !window) return;
  scratch.width = window.width;
  scratch.height = window.height;  // also clears it
  scratchContext.imageSmoothingQuality = 'low';
  scratchContext.save();
  placeMoving(moving, window);
  scratchContext.restore();
  scratchContext.globalCompositeOperation = 'destination-in';
  scratchContext.drawImage(window, 0, 0);
  scratchContext.globalCompositeOperation = 'source-over';
  const position = elementPoint(element, 'position');
  context.drawImage(scratch, position.x, position.y);
  if (overlay) context.drawImage(overlay, position.x, position.y);
}

function paintMovingImage(context, element, state) {
  const [shiftX, shiftY] = state.shift ?? [0, 0];
  paintThroughMask(context, element, (moving) => scratchContext.drawImage(moving, shiftX, shiftY));
}

function paintSprite(context, element, state) {
  const [shiftX, shiftY] = state.shift ?? [0, 0];
  const centre = elementPoint(element, 'offset');
  paintThroughMask(context, element, (moving, window) => {
    // The mask's centre pixel, as the renderer finds it: whole-pixel halves.
    scratchContext.translate(Math.trunc(window.width / 2) + pixelCentre + shiftX,
                             Math.trunc(window.height / 2) + pixelCentre + shiftY);
    scratchContext.rotate((state.rotation ?? 0) * radiansPerDegree);
    scratchContext.translate(-(centre.x + pixelCentre), -(centre.y + pixelCentre));
    scratchContext.drawImage(moving, 0, 0);
  });
}

function paintPicture(context, element, url) {
  const picture = bitmap(url);
  if (!picture) return;
  const position = elementPoint(element, 'position');
  context.drawImage(picture, position.x, position.y);
}

// `elements` is the module's fixed description, `states` the frame's
// placements of the same elements (empty before the first frame: then only
// the static images are drawn).
export function paintGauge(context, elements, states) {
  context.imageSmoothingEnabled = true;
  context.imageSmoothingQuality = 'low';  // bilinear, as the renderer filters turned bitmaps
  elements.forEach((element, index) => {
    const state = states[index];
    if (element.kind === 'static') {
      if (!state?.hidden) paintPicture(context, element, element.bitmap);
      return;
    }
    if (!isDrawn(element, state)) return;
    switch (element.kind) {
      case 'icon': paintPicture(context, element, iconPicture(element, state)); break;
      case 'needle': paintNeedle(context, element, state); break;
      case 'moving': paintMovingImage(context, element, state); break;
      case 'sprite': paintSprite(context, element, state); break;
      case 'string': paintString(context, element, state.text ?? ''); break;
    }
  });
}

// The URL of the picture an icon shows: its resource counts from the first.
function iconPicture(element, state) {
  return element.pictures?.[state.picture - element.resource] ?? null;
}
