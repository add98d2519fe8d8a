// The pointer over the gauges, as the simulator handles it: a hand over a
// click area, the tooltip (the click area's, or else the module's) after the
// pointer rests a moment, and a left click in a click area sent to the bench
// in the gauge's own pixels. The first click area in list order that holds
// the point takes it, as the bench's own clicks do.

import {postJson} from './api.js';

const tooltipDelayMs = 400;

function areaAt(module, point) {
  return (module?.click_areas ?? []).find(({box: [x, y, width, height]}) =>
    point.x >= x && point.y >= y && point.x < x + width && point.y < y + height) ?? null;
}

// `onHover(view or null)` tells which gauge is under the pointer;
// `onError(error)` tells what a click could not do.
export function followPointer(panelView, tooltip, {onHover, onError}) {
  let timer = null;
  let shownFor = null;

  function hideTooltip() {
    clearTimeout(timer);
    tooltip.hidden = true;
    shownFor = null;
  }

  panelView.container.addEventListener('pointermove', (event) => {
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
    timer = setTimeout(() => {
      tooltip.textContent = text;
      tooltip.style.left = `${event.clientX + 14}px`;
      tooltip.style.top = `${event.clientY + 18}px`;
      tooltip.hidden = false;
      shownFor = text;
    }, tooltipDelayMs);
  });

  panelView.container.addEventListener('pointerleave', () => {
    hideTooltip();
    onHover(null);
  });

  panelView.container.addEventListener('click', (event) => {
    const view = panelView.viewOf(event.target);
    if (!view || view.problem() || event.button !== 0) return;
    const point = view.gaugePoint(event);
    if (!areaAt(view.module, point)) return;
    postJson('/api/click', {gauge: view.place.id, x: point.x, y: point.y}).catch(onError);
  });
}
