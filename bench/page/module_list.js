// Each module's state: running with its cost per frame (or late with its
// frames, "stale", its gauges showing its last frame), or failed with its
// error and a Restart button.

import {postJson} from './api.js';
import {setText} from './set_text.js';

const costInterval = 500;  // ms

export class ModuleList {
  constructor(box, onError) {
    this.box = box;
    this.onError = onError;
    this.rows = new Map();  // module name -> {state, cost, error, restart}
  }

  build(panel) {
    this.rows.clear();
    this.box.replaceChildren(...panel.modules.map((module) => {
      const row = document.createElement('li');
      row.className = 'module';
      row.dataset.module = module.name;
      const name = Object.assign(document.createElement('span'), {className: 'module-name', textContent: module.name});
      const state = Object.assign(document.createElement('span'), {className: 'module-state'});
      const cost = Object.assign(document.createElement('span'), {className: 'module-cost'});
      const error = Object.assign(document.createElement('div'), {className: 'module-error fault'});
      const restart = Object.assign(document.createElement('button'), {type: 'button', textContent: 'Restart'});
      restart.addEventListener('click', () => postJson('/api/restart', {module: module.name}).catch(this.onError));
      row.append(name, state, cost, restart, error);
      this.rows.set(module.name, {row, state, cost, error, restart});
      this.showModule({name: module.name, state: module.state, error: module.error});
      return row;
    }));
  }

  showModule(module) {
    const row = this.rows.get(module.name);
    if (!row) return;
    const running = module.state === 'running';
    row.row.classList.toggle('failed', !running);
    row.row.classList.toggle('stale', running && module.stale === true);
    setText(row.state, running && module.stale ? 'stale' : module.state);
    setText(row.cost, running && typeof module.frame_ms === 'number' ? `${module.frame_ms.toFixed(3)} ms` : '');
    setText(row.error, module.error ?? '');
    row.restart.hidden = running;
  }

  // A change of state shows at once; the costs, which change every frame,
  // twice a second, as fast as anyone reads them.
  show(state) {
    const modules = state?.modules ?? [];
    const states = modules.map(({name, state: running, stale, error}) => `${name}:${running}:${stale}:${error}`).join('|');
    const now = performance.now();
    if (states === this.states && now - this.shownAt < costInterval) return;
    this.states = states;
    this.shownAt = now;
    for (const module of modules) this.showModule(module);
  }
}
