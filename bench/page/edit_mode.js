// Edit mode: the panel laid out in the page while every gauge runs. A switch
// beside the zoom; view mode is untouched while it is off. The page holds no
// layout of its own: every edit goes to the bench, which rewrites the panel
// file's lines and tells every page (`event: panel`), and this view follows
// /api/panel. What it keeps is only what is under way: the selection, and
// where a gauge is being dragged (`preview`) until the bench's answer shows it.

import {align, alignmentNames, distribute} from './arrange.js';
import {EditNotes} from './edit_notes.js';
import {EditOverlay, numbersText} from './edit_overlay.js';
import {layout} from './layout_requests.js';
import {followLayoutPointer} from './layout_pointer.js';
import {Palette} from './palette.js';
import {placeForNew} from './placing.js';
import {resizeChange} from './resizing.js';
import {SavePanel} from './save_panel.js';
import {snapLines} from './snapping.js';
import {WindowKeys} from './window_keys.js';

const defaultGrid = 10;

function button(label, title, action) {
  const node = Object.assign(document.createElement('button'), {type: 'button', textContent: label, title});
  node.addEventListener('click', action);
  return node;
}

function group(label, ...children) {
  const node = Object.assign(document.createElement('div'), {className: 'edit-group', role: 'group'});
  node.setAttribute('aria-label', label);
  node.append(...children);
  return node;
}

export class EditMode {
  constructor({panelView, toggleButton, bar, tools, onError}) {
    this.panelView = panelView;
    this.toggleButton = toggleButton;
    this.tools = tools;
    this.onError = onError;
    this.active = false;
    this.panel = null;
    this.selection = new Set();
    this.preview = new Map();   // place id -> box shown until the bench's layout shows it
    this.guides = null;
    this.marquee = null;
    this.selectAfterBuild = null;
    this.snapping = true;
    this.grid = defaultGrid;
    this.overlay = new EditOverlay(panelView);

    toggleButton.addEventListener('click', () => this.setActive(!this.active));
    this.buildBar(bar);
    this.buildTools(tools);
    followLayoutPointer(this);
    document.addEventListener('keydown', (event) => this.key(event));
    // The layer follows the windows' size on the page (zoom, the view's width).
    new ResizeObserver(() => this.draw()).observe(panelView.container);
  }

  buildBar(bar) {
    this.loadError = Object.assign(document.createElement('p'), {className: 'error edit-load-error', hidden: true});
    this.loadError.id = 'edit-load-error';
    this.toolbar = Object.assign(document.createElement('div'), {className: 'edit-toolbar', hidden: true});
    this.toolbar.id = 'edit-toolbar';
    this.undoButton = button('Undo', 'undo the last edit (Ctrl+Z)', () => this.run(layout.undo()));
    this.redoButton = button('Redo', 'redo (Ctrl+Shift+Z, Ctrl+Y)', () => this.run(layout.redo()));
    for (const counted of [this.undoButton, this.redoButton]) counted.classList.add('edit-count');
    this.deleteButton = button('Delete', 'remove the selected gauges (Delete)', () => this.removeSelection());
    const order = [
      button('To back', 'draw first, under the others', () => this.reorder(() => 0)),
      button('Back', 'one step earlier in the drawing order', () => this.reorder((index) => Math.max(0, index - 1))),
      button('Forward', 'one step later in the drawing order', () => this.reorder((index, last) => Math.min(last, index + 1))),
      button('To front', 'draw last, over the others', () => this.reorder((index, last) => last)),
    ];
    const aligns = alignmentNames.map((how) => button(how, `align the selection's ${how}s`, () => this.arrange(align, how)));
    const spread = [button('↔', 'equal gaps across', () => this.arrange(distribute, 'x')),
                    button('↕', 'equal gaps down', () => this.arrange(distribute, 'y'))];
    const snap = Object.assign(document.createElement('input'), {type: 'checkbox', checked: true, id: 'edit-snap'});
    snap.addEventListener('change', () => (this.snapping = snap.checked));
    const snapLabel = Object.assign(document.createElement('label'), {htmlFor: 'edit-snap', className: 'edit-check'});
    snapLabel.append(snap, ' snap');
    const grid = Object.assign(document.createElement('input'), {type: 'number', min: '0', max: '1000',
                                                                 value: String(defaultGrid), id: 'edit-grid'});
    grid.addEventListener('change', () => (this.grid = Math.max(0, Math.round(Number(grid.value) || 0))));
    const gridLabel = Object.assign(document.createElement('label'), {htmlFor: 'edit-grid', className: 'edit-check',
                                                                      textContent: 'grid '});
    gridLabel.append(grid);
    this.status = Object.assign(document.createElement('span'), {className: 'quiet edit-status'});
    const unsavedMark = Object.assign(document.createElement('span'), {className: 'edit-unsaved', hidden: true});
    unsavedMark.id = 'edit-unsaved';
    const saveButton = Object.assign(document.createElement('button'),
                                     {type: 'button', textContent: 'Save…', title: 'see what a save writes, then write it'});
    saveButton.id = 'edit-save';
    const dialog = Object.assign(document.createElement('dialog'), {className: 'edit-dialog'});
    dialog.id = 'edit-dialog';
    this.toolbar.append(group('history', this.undoButton, this.redoButton),
                        group('selection', this.deleteButton, ...order),
                        group('align', ...aligns, ...spread),
                        group('snapping', snapLabel, gridLabel),
                        this.status, unsavedMark, saveButton, dialog);
    bar.append(this.loadError, this.toolbar);
    this.savePanel = new SavePanel({saveButton, mark: unsavedMark, dialog, onError: this.onError});
  }

  buildTools(tools) {
    const section = (title, body) => {
      const part = document.createElement('section');
      part.append(Object.assign(document.createElement('h2'), {textContent: title}), body);
      tools.append(part);
      return body;
    };
    const paletteBox = section('Add a gauge', Object.assign(document.createElement('div'), {className: 'palette'}));
    paletteBox.id = 'palette';
    this.palette = new Palette(paletteBox, (entry) => this.addGauge(entry));
    const keysBox = section('Window', document.createElement('div'));
    keysBox.id = 'window-keys';
    this.windowKeys = new WindowKeys({
      box: keysBox,
      onChange: (number, keys) => this.run(layout.changeWindow(number, keys)),
      onAdd: () => this.run(layout.addWindow({title: 'New window', size_mm: '400,300', background_color: '40,44,52'})
                                .then(({number}) => this.windowKeys.show(this.panel, number))),
      onRemove: (number) => this.run(layout.removeWindow(number)),
    });
    const warnings = section('Warnings', Object.assign(document.createElement('ul'), {className: 'edit-warnings'}));
    warnings.id = 'edit-warnings';
    this.notes = new EditNotes({loadError: this.loadError, warnings, onPick: (id) => this.select([id])});
  }

  setActive(active) {
    if (active === this.active) return;
    this.active = active;
    document.body.classList.toggle('edit-mode', active);
    this.toggleButton.classList.toggle('active', active);
    this.toggleButton.setAttribute('aria-pressed', String(active));
    this.toolbar.hidden = !active;
    this.tools.hidden = !active;
    this.selection.clear();
    this.preview.clear();
    if (active) {
      layout.palette().then((entries) => this.palette.show(entries)).catch(this.onError);
      layout.bitmaps().then((bitmaps) => {
        this.windowKeys.setBitmaps(bitmaps);
        if (this.panel) this.windowKeys.show(this.panel);
      }).catch(this.onError);
    } else {
      this.overlay.remove();
    }
    if (this.panel) this.build(this.panel);
  }

  // The panel as the bench has it now (the page's panel view was just built from it).
  build(panel) {
    this.panel = panel;
    this.notes.show(panel);
    this.savePanel.show(panel);
    if (!this.active) return;
    this.overlay.build();
    const ids = new Set(panel.places.map((place) => place.id));
    if (this.selectAfterBuild !== null && ids.has(this.selectAfterBuild)) this.selection = new Set([this.selectAfterBuild]);
    this.selectAfterBuild = null;
    this.selection = new Set([...this.selection].filter((id) => ids.has(id)));
    // A preview the layout now shows, or one no longer under way, is done.
    for (const [id, box] of this.preview) {
      const place = this.placeOf(id);
      const arrived = place && ['x', 'y', 'width', 'height'].every((side) => place.box[side] === box[side]);
      if (!place || arrived || !this.pending) this.preview.delete(id);
    }
    for (const [id, box] of this.preview) this.overlay.moveGauge(this.panelView.places.get(id), box);
    this.undoButton.textContent = `Undo${panel.edit?.undo ? ` (${panel.edit.undo})` : ''}`;
    this.redoButton.textContent = `Redo${panel.edit?.redo ? ` (${panel.edit.redo})` : ''}`;
    this.undoButton.disabled = !panel.edit?.undo;
    this.redoButton.disabled = !panel.edit?.redo;
    this.windowKeys.show(panel);
    this.draw();
  }

  placeOf(id) {
    return this.panel?.places.find((place) => place.id === id) ?? null;
  }

  boxOf(id) {
    return this.preview.get(id) ?? this.placeOf(id).box;
  }

  // The window being laid out: the selection's, else the one whose keys are shown.
  currentWindow() {
    const [first] = this.selection;
    return first === undefined ? this.windowKeys.number : this.placeOf(first).window;
  }

  // Whether the layout takes the pointer and keys: edit mode, and not the full-screen panel.
  working() {
    return this.active && !document.body.classList.contains('screen-view');
  }

  select(ids) {
    // One window at a time: a gauge of another window starts a new selection.
    const known = ids.filter((id) => this.placeOf(id));
    const window = known.length ? this.placeOf(known[known.length - 1]).window : null;
    this.selection = new Set(known.filter((id) => this.placeOf(id).window === window));
    if (window !== null) this.windowKeys.show(this.panel, window);
    this.draw();
  }

  toggle(id) {
    const ids = [...this.selection];
    this.select(this.selection.has(id) ? ids.filter((other) => other !== id) : [...ids, id]);
  }

  placesTouching(window, box) {
    return this.panel.places.filter((place) => place.window === window).filter(({box: b}) =>
      b.x < box.x + box.width && b.x + b.width > box.x && b.y < box.y + box.height && b.y + b.height > box.y)
        .map((place) => place.id);
  }

  // The lines the gauges `moving` of window `number` may snap to.
  snapLines(number, moving) {
    const window = this.panel.windows.find((candidate) => candidate.number === number);
    const others = this.panel.places.filter((place) => place.window === number && !moving.includes(place.id))
                       .map((place) => this.boxOf(place.id));
    return snapLines(window.width, window.height, others);
  }

  showPreview(boxes, guides) {
    for (const [id, box] of boxes) {
      this.preview.set(id, box);
      this.overlay.moveGauge(this.panelView.places.get(id), box);
    }
    this.guides = guides;
    this.draw();
  }

  cancelPreview() {
    for (const id of this.preview.keys()) {
      const view = this.panelView.places.get(id);
      if (view) this.overlay.moveGauge(view, view.place.box);
    }
    this.preview.clear();
    this.guides = null;
    this.marquee = null;
    this.draw();
  }

  showMarquee(marquee, ids = null) {
    this.marquee = marquee;
    if (ids) this.select(ids);
    else this.draw();
  }

  // Sends the edits; the preview stays until the bench's layout shows them,
  // or goes back if the bench refuses one.
  run(request) {
    this.pending = (this.pending ?? 0) + 1;
    return request.then(() => this.setStatus(''))
      .catch((error) => {
        this.cancelPreview();
        this.setStatus(error.reason ?? error.message, true);
      })
      .finally(() => {
        this.pending -= 1;
      });
  }

  setStatus(text, fault = false) {
    this.status.textContent = text;
    this.status.title = text;  // the whole of a message the bar cuts short
    this.status.classList.toggle('error', fault);
  }

  commitMove(boxes) {
    this.guides = null;
    this.draw();
    for (const [id, box] of boxes) {
      const start = this.placeOf(id)?.box;
      if (start && (box.x !== start.x || box.y !== start.y)) this.run(layout.changePlace(id, {x: box.x, y: box.y}));
    }
  }

  commitResize(id, box, handle, keepAspect) {
    this.guides = null;
    this.draw();
    this.run(layout.changePlace(id, resizeChange(this.placeOf(id), box, handle, keepAspect)));
  }

  nudge(dx, dy) {
    const boxes = new Map([...this.selection].map((id) => {
      const box = this.boxOf(id);
      return [id, {...box, x: box.x + dx, y: box.y + dy}];
    }));
    this.showPreview(boxes, null);
    for (const [id, box] of boxes) this.run(layout.changePlace(id, {x: box.x, y: box.y}));
  }

  arrange(how, argument) {
    const boxes = [...this.selection].map((id) => ({id, ...this.boxOf(id)}));
    if (boxes.length < 2) {
      this.setStatus('select two gauges or more (Shift, or a box dragged around them)');
      return;
    }
    const moved = how(boxes, argument);
    const changed = new Map(boxes.filter((box) => moved[box.id].x !== box.x || moved[box.id].y !== box.y)
                                 .map((box) => [box.id, {...box, ...moved[box.id]}]));
    this.showPreview(changed, null);
    for (const [id, box] of changed) this.run(layout.changePlace(id, {x: box.x, y: box.y}));
  }

  removeSelection() {
    // Highest id first: the ids after a removed place move down by one.
    const ids = [...this.selection].sort((a, b) => b - a);
    this.selection.clear();
    for (const id of ids) this.run(layout.removePlace(id));
    this.draw();
  }

  // `to(index, last)`: the new index in the window's drawing order.
  reorder(to) {
    if (this.selection.size !== 1) {
      this.setStatus('select one gauge to change its place in the drawing order');
      return;
    }
    const [id] = this.selection;
    const place = this.placeOf(id);
    const inWindow = this.panel.places.filter((candidate) => candidate.window === place.window);
    const index = inWindow.findIndex((candidate) => candidate.id === id);
    const target = to(index, inWindow.length - 1);
    if (target === index) return;
    this.selectAfterBuild = inWindow[target].id;  // ids follow the drawing order
    this.run(layout.orderPlace(id, target));
  }

  addGauge(entry) {
    const number = this.currentWindow();
    const window = this.panel.windows.find((candidate) => candidate.number === number) ?? this.panel.windows[0];
    const others = this.panel.places.filter((place) => place.window === window.number).map((place) => place.box);
    const box = placeForNew(entry, window, others, this.snapping && this.grid > 0 ? this.grid : 10);
    this.run(layout.addPlace({window: window.number, module: entry.module, gauge: entry.gauges[0], ...box})
                 .then(({id}) => {
                   this.selectAfterBuild = id;
                 }));
  }

  key(event) {
    if (!this.working()) return;
    // Keys typed into a field are the field's; a checkbox takes no arrows.
    if (event.target.closest?.('input:not([type=checkbox]), select, textarea, dialog')) return;
    const control = event.ctrlKey || event.metaKey;
    const key = event.key.toLowerCase();
    if (control && key === 'z') this.run(event.shiftKey ? layout.redo() : layout.undo());
    else if (control && key === 'y') this.run(layout.redo());
    else if (!control && event.key.startsWith('Arrow') && this.selection.size) {
      const step = event.shiftKey ? 10 : 1;
      const [dx, dy] = {ArrowLeft: [-step, 0], ArrowRight: [step, 0], ArrowUp: [0, -step], ArrowDown: [0, step]}[event.key];
      this.nudge(dx, dy);
    } else if (!control && (event.key === 'Delete' || event.key === 'Backspace') && this.selection.size) {
      this.removeSelection();
    } else if (event.key === 'Escape' && this.selection.size) {
      this.select([]);
    } else {
      return;
    }
    event.preventDefault();
  }

  draw() {
    if (!this.active || !this.panel) return;
    const single = this.selection.size === 1 ? [...this.selection][0] : null;
    const boxes = [...this.selection].map((id) => {
      const place = this.placeOf(id);
      const box = this.boxOf(id);
      return {id, window: place.window, box, numbers: numbersText(place, box)};
    });
    this.overlay.draw({boxes, handlesFor: single, guides: this.guides, marquee: this.marquee});
    this.deleteButton.disabled = this.selection.size === 0;
  }
}
