// Reading the elements the server describes: their fixed points and boxes,
// and whether a frame's placement draws them.

import {bitmap} from './bitmaps.js';

// A point of the element's description ("position", "offset"; a calibration
// entry's "point"), which the server writes as [x, y].
export function elementPoint(element, name) {
  const [x, y] = element[name] ?? [0, 0];
  return {x, y};
}

// Whether the frame's placement shows the element: not hidden, and with what
// its kind needs (an angle, a picture, values).
export function isDrawn(element, state) {
  if (!state || state.hidden || state.drawn === false) return false;
  switch (element.kind) {
    case 'static': return true;
    case 'needle': return typeof state.angle === 'number';
    case 'icon': return typeof state.picture === 'number';
    case 'moving':
    case 'sprite': return Array.isArray(state.values);
    case 'string': return true;
    default: return false;
  }
}

// The box the element covers on its gauge before any turn: the bitmap at the
// position, the mask for moving images and sprites, the text box for strings.
export function elementBox(element, state) {
  const position = elementPoint(element, 'position');
  if (element.kind === 'string') {
    return {...position, width: element.box_width ?? 0, height: element.box_height ?? 0};
  }
  const url = element.kind === 'moving' || element.kind === 'sprite' ? element.mask_window :
      element.kind === 'icon' && state?.picture != null ? element.pictures?.[state.picture - element.resource] :
      element.bitmap;
  const picture = bitmap(url);
  if (element.kind === 'needle') {
    // A needle turns about its pivot: the circle it can sweep.
    const pivot = elementPoint(element, 'offset');
    const reach = picture ? Math.hypot(Math.max(pivot.x, picture.width - pivot.x),
                                       Math.max(pivot.y, picture.height - pivot.y)) : 0;
    return {x: position.x - reach, y: position.y - reach, width: 2 * reach, height: 2 * reach};
  }
  return {...position, width: picture?.width ?? 0, height: picture?.height ?? 0};
}
