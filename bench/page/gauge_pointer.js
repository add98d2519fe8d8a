// The pointer over the gauges, as the simulator handles it: a hand over a
// click area, the tooltip (the click area's, or else the module's) after the
// pointer rests a moment, and a left click in a click area sent to the bench
// in the gauge's own pixels. The first click area in list order that holds
// the point takes it, as the bench's own clicks do.
//
// A finger has no hover: a tap is a click (and shows the gauge in the
// inspector), and a finger held still on a gauge shows the tooltip there
// instead, which stays until the next touch; that press clicks nothing.

import {postJson} from './api.js';

const tooltipDelayMs = 400;
const longPressMs = 500;
const touchSlop = 10;  // pixels a finger may wander and still be held still

function areaAt(module, point) {
  return (module?.click_areas ?? []).find(({box: [x, y, width, height]}) =>
    point.x >= x && point.y >= y && point.x < x + width && point.y < y + height) ?? null;
}

// The tooltip of the gauge at the pointer: its click area's, or the module's.
function tooltipAt(view, event) {
  return areaAt(view.module, view.gaugePoint(event))?.tooltip ?? view.module.tooltip;
}

// `onHover(view or null)` tells which gauge is under the pointer;
// `onError(error)` tells what a click could not do.
export function followPointer(panelView, tooltip, {onHover, onError}) {
  let timer = null;
  let shownFor = null;
  let press = null;           // a finger down on a gauge: {pointerId, x, y, timer}
  let swallowClick = false;   // the click that ends a long press is not one

  function hideTooltip() {
    clearTimeout(timer);
    tooltip.hidden = true;
    shownFor = null;
  }

  function showTooltip(text, x, y) {
    tooltip.textContent = text;
    tooltip.style.left = `${x}px`;
    tooltip.style.top = `${y}px`;
    tooltip.hidden = false;
    shownFor = text;
  }

  function endPress() {
    if (press) clearTimeout(press.timer);
    press = null;
  }

  panelView.container.addEventListener('pointermove', (event) => {
    if (event.pointerType === 'touch') {
      if (press && Math.hypot(event.clientX - press.x, event.clientY - press.y) > touchSlop) endPress();
      return;
    }
    const view = panelView.viewOf(event.target);
    onHover(view);
    if (!view || view.problem()) {
      hideTooltip();
      if (view) view.canvas.style.cursor = '';
      return;
    }
    const point = view.gaugePoint(event);
    const area = areaAt(view.module, point);
    view.canvas.style.cursor = area ? 'pointer' : '';
    const text = area?.tooltip ?? view.module.tooltip;
    if (text === shownFor && !tooltip.hidden) return;
    hideTooltip();
    if (!text) return;
    timer = setTimeout(() => showTooltip(text, event.clientX + 14, event.clientY + 18), tooltipDelayMs);
  });

  // A touch anywhere puts the last long press's tooltip away; any press
  // starts afresh.
  document.addEventListener('pointerdown', (event) => {
    swallowClick = false;
    if (event.pointerType === 'touch') hideTooltip();
  }, true);

  panelView.container.addEventListener('pointerdown', (event) => {
    if (event.pointerType !== 'touch') return;
    endPress();
    const view = panelView.viewOf(event.target);
    if (!view) return;
    onHover(view);  // a tap inspects the gauge
    if (view.problem()) return;
    const text = tooltipAt(view, event);
    if (!text) return;
    const {clientX: x, clientY: y} = event;
    press = {
      pointerId: event.pointerId, x, y,
      timer: setTimeout(() => {
        press = null;
        swallowClick = true;
        showTooltip(text, x + 14, Math.max(0, y - 48));  // above the finger, where it can be read
      }, longPressMs),
    };
  });
  for (const end of ['pointerup', 'pointercancel']) {
    panelView.container.addEventListener(end, (event) => {
      if (press?.pointerId === event.pointerId) endPress();
    });
  }
  // The menu a held finger would open elsewhere.
  panelView.container.addEventListener('contextmenu', (event) => {
    if (swallowClick || press) event.preventDefault();
  });

  panelView.container.addEventListener('pointerleave', (event) => {
    if (event.pointerType === 'touch') return;  // a lifted finger leaves; its tooltip stays
    hideTooltip();
    onHover(null);
  });

  panelView.container.addEventListener('click', (event) => {
    if (swallowClick) {
      swallowClick = false;
      return;
    }
    const view = panelView.viewOf(event.target);
    if (!view || view.problem() || event.button !== 0) return;
    const point = view.gaugePoint(event);
    if (!areaAt(view.module, point)) return;
    postJson('/api/click', {gauge: view.place.id, x: point.x, y: point.y}).catch(onError);
  });
}
