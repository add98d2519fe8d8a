// The modules a designer can add: those in the panel's folder and in every
// --gauges folder, each with its picture as the bench draws it. A tap or
// click on one adds its gauge to the window being laid out.

import {apiUrl} from './api.js';

export class Palette {
  // `onAdd(entry)` adds the gauge of a palette entry.
  constructor(box, onAdd) {
    this.box = box;
    this.onAdd = onAdd;
  }

  show(entries) {
    this.box.replaceChildren(...entries.map((entry) => {
      const button = Object.assign(document.createElement('button'), {type: 'button', className: 'palette-entry'});
      button.dataset.module = entry.module;
      button.title = `add ${entry.module} (${entry.width} × ${entry.height})`;
      const picture = Object.assign(document.createElement('img'), {alt: '', loading: 'lazy',
                                                                     src: apiUrl(entry.picture)});
      const name = Object.assign(document.createElement('span'), {textContent: entry.module});
      const size = Object.assign(document.createElement('span'), {className: 'quiet',
                                                                  textContent: `${entry.width} × ${entry.height}`});
      button.append(picture, name, size);
      button.addEventListener('click', () => this.onAdd(entry));
      return button;
    }));
  }
}
