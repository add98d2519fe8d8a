// What the bench says about the panel file while it is laid out: the
// warnings of its reader (a key it does not use, a repeated gauge number,
// ...), each naming its line, and the error of the last reload from disk,
// with its file, line and column, while the last good layout stays up.

import {setText} from './set_text.js';

export class EditNotes {
  // `onPick(id)` selects the gauge a warning is about.
  constructor({loadError, warnings, onPick}) {
    this.loadError = loadError;
    this.warnings = warnings;
    this.onPick = onPick;
    this.shown = null;
  }

  show(panel) {
    const error = panel.load_error;
    this.loadError.hidden = !error;
    // file:line:column, as far as the bench could tell where.
    const where = error ? [error.file, error.line, error.column].filter((part) => part !== null).join(':') : '';
    setText(this.loadError, error ? `${where}: ${error.message} — the layout shown is the last one read` : '');
    const warnings = panel.warnings ?? [];
    const shown = JSON.stringify(warnings);
    if (shown === this.shown) return;
    this.shown = shown;
    this.warnings.replaceChildren(...warnings.map((warning) => {
      const item = Object.assign(document.createElement('li'), {textContent: warning.message});
      if (warning.id !== null && warning.id !== undefined) {
        item.classList.add('pickable');
        item.title = 'select the gauge';
        item.addEventListener('click', () => this.onPick(warning.id));
      }
      return item;
    }));
    if (!warnings.length) this.warnings.append(Object.assign(document.createElement('li'),
                                                             {className: 'quiet', textContent: 'none'}));
  }
}
