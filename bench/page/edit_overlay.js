// What edit mode draws over the windows: a touch target over each gauge (in
// the window's scaled surface, so it follows the gauge at any zoom), and,
// in a layer of its own at the page's scale, the selection's boxes, its
// numbers and handles, the guides a snap met and the box being dragged out.
// Handles, lines and numbers keep their size at every zoom, so they stay
// legible and never cover more of a gauge than they must.

import {handles} from './resizing.js';

const numbersHeight = 22;  // CSS pixels of the numbers' label, and its gap from the box

function element(className, parent) {
  const node = document.createElement('div');
  node.className = className;
  parent.append(node);
  return node;
}

function place(node, {x, y, width, height}) {
  Object.assign(node.style, {left: `${x}px`, top: `${y}px`, width: `${width}px`, height: `${height}px`});
}

// A side as the numbers show it: the file's value, or in brackets the size
// the gauge takes where the file leaves that side empty.
function side(written, drawn) {
  return written === null ? `(${drawn})` : String(drawn);
}

export function numbersText(placeModel, box) {
  const written = placeModel.place ?? {};
  return `x ${box.x}  y ${box.y}  w ${side(written.width ?? null, box.width)}  h ${side(written.height ?? null, box.height)}`;
}

export class EditOverlay {
  constructor(panelView) {
    this.panelView = panelView;
    this.layers = [];  // per window: {layer, holder, window}
  }

  // The touch targets and layers, afresh (the panel view may have been built anew).
  build() {
    this.remove();
    this.layers = this.panelView.windows.map(({window, frame, holder, surface}) => {
      for (const view of this.panelView.places.values()) {
        if (view.canvas.parentElement !== surface) continue;
        const hit = element('edit-hit', surface);
        hit.dataset.editPlace = view.place.id;
        view.hit = hit;
        this.moveGauge(view, view.place.box);
      }
      const layer = element('edit-layer', frame);
      layer.dataset.editWindow = window.number;
      return {layer, holder, window};
    });
  }

  remove() {
    for (const {layer} of this.layers) layer.remove();
    for (const view of this.panelView.places.values()) {
      view.hit?.remove();
      view.hit = null;
      this.moveGauge(view, view.place.box);
    }
    this.layers = [];
  }

  // A gauge shown at `box` (design units) for now: its canvas and target.
  moveGauge(view, box) {
    for (const node of [view.canvas, view.hit]) {
      if (node) place(node, box);
    }
  }

  // CSS pixels of the page per design unit of window `number`.
  scaleOf(number) {
    const shown = this.layers.find(({window}) => window.number === number);
    return shown ? shown.holder.clientWidth / shown.window.width : 1;
  }

  // `picture`: {boxes: [{id, window, box, numbers}], handlesFor: id or null,
  // guides: {window, xs, ys} or null, marquee: {window, box} or null}.
  draw(picture) {
    for (const {layer, holder, window} of this.layers) {
      const scale = holder.clientWidth / window.width;
      Object.assign(layer.style, {left: `${holder.offsetLeft}px`, top: `${holder.offsetTop}px`,
                                  width: `${holder.clientWidth}px`, height: `${holder.clientHeight}px`});
      const onPage = ({x, y, width, height}) => ({x: x * scale, y: y * scale, width: width * scale,
                                                 height: height * scale});
      layer.replaceChildren();
      for (const {id, box, numbers} of picture.boxes.filter((shown) => shown.window === window.number)) {
        const shownBox = onPage(box);
        const outline = element('edit-box', layer);
        outline.dataset.editBox = id;
        place(outline, shownBox);
        if (numbers) {
          const label = element('edit-numbers', layer);
          label.textContent = numbers;
          // Above the box where there is room, else under it: never over the gauge;
          // and within the window's width, so that a gauge at its right edge has its numbers in view.
          const above = shownBox.y >= numbersHeight + 4;
          const left = Math.max(0, Math.min(shownBox.x, holder.clientWidth - label.offsetWidth));
          Object.assign(label.style, {left: `${left}px`,
                                      top: `${above ? shownBox.y - numbersHeight - 4 : shownBox.y + shownBox.height + 4}px`});
        }
        if (picture.handlesFor === id) {
          handles.forEach((handle, index) => {
            const grip = element('edit-handle', layer);
            grip.dataset.handle = index;
            grip.dataset.editPlace = id;
            grip.style.cursor = handle.cursor;
            grip.style.left = `${shownBox.x + ((handle.h + 1) / 2) * shownBox.width}px`;
            grip.style.top = `${shownBox.y + ((handle.v + 1) / 2) * shownBox.height}px`;
          });
        }
      }
      if (picture.guides?.window === window.number) {
        for (const x of picture.guides.xs) element('edit-guide vertical', layer).style.left = `${x * scale}px`;
        for (const y of picture.guides.ys) element('edit-guide horizontal', layer).style.top = `${y * scale}px`;
      }
      if (picture.marquee?.window === window.number) place(element('edit-marquee', layer), onPage(picture.marquee.box));
    }
  }
}
