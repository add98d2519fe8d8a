// The pointer in edit mode, mouse, pen or finger alike: a press on a gauge
// selects it (Shift: adds it, or takes it away) and a drag moves the
// selection; a drag on a handle resizes (Alt: the aspect free); a drag on
// the window's background draws a box that selects what it touches. Pointer
// distances become the file's units through the window's scale on the page,
// whatever the zoom, the page's zoom or the display's pixels.

import {resizedBox, handles} from './resizing.js';
import {snapMove} from './snapping.js';
import {boundsOf} from './arrange.js';

const clickSlop = 3;  // CSS pixels a press may wander and still be a click
const snapReach = 8;  // CSS pixels within which an edge snaps

export function followLayoutPointer(edit) {
  const container = edit.panelView.container;
  let gesture = null;

  // Where the event is in window `number`'s units, and the page's pixels per unit there.
  function unitsOf(event, number) {
    const {window, surface} = edit.panelView.windows.find((shown) => shown.window.number === number);
    const rect = surface.getBoundingClientRect();
    const scale = rect.width / window.width;
    return {x: (event.clientX - rect.left) / scale, y: (event.clientY - rect.top) / scale, scale};
  }

  function snapSettings(scale) {
    return {reach: edit.snapping ? snapReach / scale : 0, grid: edit.snapping ? edit.grid : 0};
  }

  function begin(event, fields) {
    container.setPointerCapture(event.pointerId);
    const at = unitsOf(event, fields.window);
    gesture = {pointerId: event.pointerId, clientX: event.clientX, clientY: event.clientY, at, moved: false, ...fields};
    event.preventDefault();
  }

  container.addEventListener('pointerdown', (event) => {
    if (!edit.working() || gesture || event.button !== 0) return;
    // The keys go to the layout again (the arrows), not to a field left focused.
    if (document.activeElement?.matches?.('input, select, textarea')) document.activeElement.blur();
    const grip = event.target.closest('.edit-handle');
    const hit = event.target.closest('.edit-hit');
    const surface = event.target.closest('.window-surface');
    if (grip) {
      const id = Number(grip.dataset.editPlace);
      const place = edit.placeOf(id);
      begin(event, {kind: 'resize', window: place.window, id, handle: handles[Number(grip.dataset.handle)],
                    start: edit.boxOf(id)});
    } else if (hit) {
      const id = Number(hit.dataset.editPlace);
      const place = edit.placeOf(id);
      const wasSelected = edit.selection.has(id);
      if (event.shiftKey) {
        edit.toggle(id);
        if (wasSelected) return;
      } else if (!wasSelected) {
        edit.select([id]);
      }
      const ids = [...edit.selection];
      begin(event, {kind: 'move', window: place.window, id, ids, wasSelected, shift: event.shiftKey,
                    starts: new Map(ids.map((selected) => [selected, edit.boxOf(selected)]))});
    } else if (surface) {
      const window = Number(surface.dataset.window);
      begin(event, {kind: 'marquee', window, before: event.shiftKey ? [...edit.selection] : []});
      if (!event.shiftKey) edit.select([]);
    }
  });

  container.addEventListener('pointermove', (event) => {
    if (!gesture || event.pointerId !== gesture.pointerId) return;
    if (!gesture.moved && Math.hypot(event.clientX - gesture.clientX, event.clientY - gesture.clientY) < clickSlop) return;
    gesture.moved = true;
    const now = unitsOf(event, gesture.window);
    const dx = now.x - gesture.at.x;
    const dy = now.y - gesture.at.y;
    const snap = snapSettings(now.scale);
    if (gesture.kind === 'move') {
      const ids = gesture.ids;
      const shifted = [...gesture.starts.values()].map((box) => ({...box, x: Math.round(box.x + dx),
                                                                  y: Math.round(box.y + dy)}));
      const lines = edit.snapLines(gesture.window, ids);
      const snapped = snapMove(boundsOf(shifted), lines, snap);
      gesture.boxes = new Map(ids.map((id, index) => [id, {...shifted[index], x: Math.round(shifted[index].x + snapped.dx),
                                                           y: Math.round(shifted[index].y + snapped.dy)}]));
      edit.showPreview(gesture.boxes, {window: gesture.window, ...snapped.guides});
    } else if (gesture.kind === 'resize') {
      const lines = edit.snapping ? edit.snapLines(gesture.window, [gesture.id]) : null;
      const {box, guides} = resizedBox(gesture.start, gesture.handle, dx, dy,
                                       {keepAspect: !event.altKey, lines, snap});
      gesture.box = box;
      gesture.keepAspect = !event.altKey;
      edit.showPreview(new Map([[gesture.id, box]]), {window: gesture.window, ...guides});
    } else {
      const x = Math.min(now.x, gesture.at.x);
      const y = Math.min(now.y, gesture.at.y);
      const box = {x, y, width: Math.abs(dx), height: Math.abs(dy)};
      edit.showMarquee({window: gesture.window, box},
                       [...new Set([...gesture.before, ...edit.placesTouching(gesture.window, box)])]);
    }
  });

  function end(event, cancelled) {
    if (!gesture || event.pointerId !== gesture.pointerId) return;
    const done = gesture;
    gesture = null;
    if (container.hasPointerCapture(event.pointerId)) container.releasePointerCapture(event.pointerId);
    if (cancelled) {
      edit.cancelPreview();
      return;
    }
    if (done.kind === 'move' && done.moved && done.boxes) edit.commitMove(done.boxes);
    else if (done.kind === 'move' && !done.moved && done.wasSelected && !done.shift) edit.select([done.id]);
    else if (done.kind === 'resize' && done.moved && done.box) edit.commitResize(done.id, done.box, done.handle, done.keepAspect);
    else if (done.kind === 'marquee') edit.showMarquee(null);
    else edit.cancelPreview();
  }
  container.addEventListener('pointerup', (event) => end(event, false));
  container.addEventListener('pointercancel', (event) => end(event, true));
}
