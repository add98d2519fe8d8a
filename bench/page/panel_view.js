// The panel's windows as the panel file places them: each window at its
// design size over its background, and in it one canvas per gauge place,
// stretched into the place's box, in the order the panel file lists them
// (later places over earlier ones). Each canvas holds its gauge at the
// gauge's own size, so the browser scales it into the box at any zoom.

import {apiUrl} from './api.js';
import {paintGauge} from './gauge_painter.js';
import {paintOverlays} from './overlays.js';
import {paintPlaceholder} from './placeholder.js';

// The size a placeholder takes when there is no module to give one.
const placeholderSize = {width: 342, height: 338};

class PlaceView {
  constructor(place, module, surface) {
    this.place = place;
    this.module = module;
    this.canvas = document.createElement('canvas');
    this.canvas.className = 'gauge';
    this.canvas.dataset.place = place.id;
    this.canvas.dataset.module = place.module ?? '';
    const size = module?.size ?? placeholderSize;
    this.canvas.width = size.width;
    this.canvas.height = size.height;
    const {x, y, width, height} = place.box;
    Object.assign(this.canvas.style, {left: `${x}px`, top: `${y}px`, width: `${width}px`, height: `${height}px`});
    this.context = this.canvas.getContext('2d');
    this.shown = null;  // what was last painted
    surface.append(this.canvas);
  }

  // Why the gauge cannot be painted, or null when it can.
  problem() {
    if (this.module && this.module.state !== 'running') return this.module.error ?? this.module.state;
    if (this.place.problem) return this.place.problem;
    if (!this.module) return 'module not found';
    return null;
  }

  // Repaints only when what it shows changed: most gauges stand still most
  // of the time. The canvas carries the frame it shows, for whoever drives
  // the page; one built afresh carries none until its first paint.
  paint(placeState, overlayOptions, frame) {
    if (frame !== undefined) this.canvas.dataset.frame = frame;
    const problem = this.problem();
    const shown = JSON.stringify([problem, placeState?.elements, overlayOptions]);
    if (shown === this.shown) return;
    this.shown = shown;
    const {width, height} = this.canvas;
    this.context.clearRect(0, 0, width, height);
    if (problem) {
      paintPlaceholder(this.context, width, height, [this.place.module ?? this.place.gauge, problem]);
      return;
    }
    const states = placeState?.elements ?? [];
    paintGauge(this.context, this.module.elements, states);
    paintOverlays(this.context, this.module, states, overlayOptions, width / this.place.box.width);
  }

  // The point of a pointer event in the gauge's own pixels.
  gaugePoint(event) {
    const rect = this.canvas.getBoundingClientRect();
    return {
      x: Math.floor(((event.clientX - rect.left) / rect.width) * this.canvas.width),
      y: Math.floor(((event.clientY - rect.top) / rect.height) * this.canvas.height),
    };
  }
}

export class PanelView {
  constructor(container) {
    this.container = container;
    this.places = new Map();  // place id -> PlaceView
    this.windows = [];        // {window, frame, holder, surface}
    this.zoom = 'fit';
    this.screen = null;       // on a screen (GET /api/screen) with the windows open there, or null
  }

  // Builds the windows and places of `panel` anew (the panel changed).
  build(panel) {
    this.container.replaceChildren();
    this.places.clear();
    this.windows = [];
    const modules = new Map(panel.modules.map((module) => [module.name, module]));
    for (const window of panel.windows) {
      const frame = document.createElement('section');
      frame.className = 'window';
      const title = document.createElement('h2');
      title.textContent = `${window.title} (${window.width} × ${window.height})`;
      const holder = document.createElement('div');
      holder.className = 'window-holder';
      const surface = document.createElement('div');
      surface.className = 'window-surface';
      surface.dataset.window = window.number;
      Object.assign(surface.style, {width: `${window.width}px`, height: `${window.height}px`});
      if (window.fill) surface.style.background = window.fill;
      if (window.background) {
        const background = document.createElement('img');
        background.className = 'window-background';
        background.src = apiUrl(window.background);
        background.alt = '';
        surface.append(background);
      }
      for (const place of panel.places.filter((candidate) => candidate.window === window.number)) {
        this.places.set(place.id, new PlaceView(place, modules.get(place.module), surface));
      }
      holder.append(surface);
      frame.append(title, holder);
      this.container.append(frame);
      this.windows.push({window, frame, holder, surface});
    }
    this.applyZoom();
  }

  // `zoom` is "fit" (every window as wide as the view allows) or a factor.
  setZoom(zoom) {
    this.zoom = zoom;
    this.applyZoom();
  }

  // `screen`: the windows' boxes on the screen as GET /api/screen gives them,
  // and `open(index)`, whether window `index` is shown; null: back to zoom.
  showOnScreen(screen, open) {
    this.screen = screen ? {...screen, open} : null;
    this.applyZoom();
  }

  applyZoom() {
    if (this.screen) {
      this.applyScreen();
      return;
    }
    const available = this.container.clientWidth - 24;
    for (const {window, frame, holder, surface} of this.windows) {
      Object.assign(frame.style, {left: '', top: '', zIndex: ''});
      frame.classList.remove('closed');
      const factor = this.zoom === 'fit' ? Math.min(1, available / window.width) : this.zoom;
      surface.style.transform = `scale(${factor})`;
      holder.style.width = `${window.width * factor}px`;
      holder.style.height = `${window.height * factor}px`;
    }
  }

  // Each window stretched into its box on the screen, as the simulator
  // stretches it; later ones over earlier ones.
  applyScreen() {
    this.screen.windows.forEach(({window: index, box}, order) => {
      const shown = this.windows[index];
      if (!shown) return;
      const {window, frame, holder, surface} = shown;
      Object.assign(frame.style, {left: `${box.x}px`, top: `${box.y}px`, zIndex: String(order)});
      frame.classList.toggle('closed', !this.screen.open(index));
      surface.style.transform = `scale(${box.width / window.width}, ${box.height / window.height})`;
      holder.style.width = `${box.width}px`;
      holder.style.height = `${box.height}px`;
    });
  }

  paint(state, overlayOptions) {
    const placeStates = new Map((state?.places ?? []).map((placeState) => [placeState.id, placeState]));
    for (const view of this.places.values()) view.paint(placeStates.get(view.place.id), overlayOptions, state?.frame);
  }

  // The place view a DOM element belongs to, if any.
  viewOf(target) {
    const id = target?.dataset?.place;
    return id === undefined ? null : this.places.get(Number(id)) ?? null;
  }
}
