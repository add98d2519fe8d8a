// Saving the panel file: the page shows what a save would write (the diff
// from the file as read) before it writes; it marks edits not yet saved and
// asks before the page is closed with any. When the file changed on disk
// since it was read, the bench writes nothing (409): the page says so and
// offers to read the file again (the edits stay on the undo stack) or to
// show the difference; nothing is lost either way.

import {layout} from './layout_requests.js';

export class SavePanel {
  constructor({saveButton, mark, dialog, onError}) {
    this.saveButton = saveButton;
    this.mark = mark;
    this.dialog = dialog;
    this.onError = onError;
    this.unsaved = false;
    this.file = 'panel.cfg';
    saveButton.addEventListener('click', () => this.review());
    window.addEventListener('beforeunload', (event) => {
      if (!this.unsaved) return;
      event.preventDefault();
      event.returnValue = '';
    });
  }

  show(panel) {
    this.unsaved = Boolean(panel.edit?.unsaved);
    this.file = panel.panel ?? this.file;
    this.mark.hidden = !this.unsaved && !panel.edit?.changed_on_disk;
    this.mark.textContent = panel.edit?.changed_on_disk ? '● changed on disk' : '● unsaved';
    this.mark.classList.toggle('error', Boolean(panel.edit?.changed_on_disk));
    if (this.unsaved && !document.title.startsWith('* ')) document.title = `* ${document.title}`;
    if (!this.unsaved && document.title.startsWith('* ')) document.title = document.title.slice(2);
  }

  // The dialog: a heading, a text, the diff (or none), and its buttons.
  open(heading, text, diff, buttons) {
    const title = Object.assign(document.createElement('h3'), {textContent: heading});
    const note = Object.assign(document.createElement('p'), {textContent: text});
    const parts = [title, note];
    if (diff !== null) {
      parts.push(Object.assign(document.createElement('pre'), {className: 'diff',
                                                                textContent: diff || '(nothing to write)'}));
    }
    const row = Object.assign(document.createElement('div'), {className: 'flight-row dialog-buttons'});
    for (const {label, action, main} of buttons) {
      const button = Object.assign(document.createElement('button'), {type: 'button', textContent: label});
      if (main) button.classList.add('active');
      button.addEventListener('click', async () => {
        this.dialog.close();
        await action?.();
      });
      row.append(button);
    }
    parts.push(row);
    this.dialog.replaceChildren(...parts);
    if (!this.dialog.open) this.dialog.showModal();
  }

  async review() {
    try {
      const diff = await layout.diff();
      this.open(`Save ${this.file}`, diff ? 'A save writes these changes (the file as it was is kept as .bak):' :
                                            'The file already holds this layout.', diff,
                [{label: 'Write the file', main: true, action: () => this.write()}, {label: 'Cancel'}]);
    } catch (error) {
      this.onError(error);
    }
  }

  async write() {
    try {
      const result = await layout.save();
      if (!result.written) {
        this.open('Nothing to write', `${result.file} already holds this layout.`, null, [{label: 'OK', main: true}]);
        return;
      }
      this.open('Saved', `Written to ${result.file}` + (result.backup ? `; the file as it was is in ${result.backup}.` : '.'),
                null, [{label: 'OK', main: true}]);
    } catch (error) {
      if (error.status !== 409) {
        this.onError(error);
        return;
      }
      this.refused(error.reason);
    }
  }

  refused(reason) {
    this.open('Not saved: the file changed on disk',
              `${reason}. Nothing was written, and your edits are still here. Read the file from disk again ` +
              '(your edits stay on the undo stack: Undo brings them back), or look at what a save would write.',
              null,
              [{label: 'Read it from disk', action: () => layout.reloadFromDisk().catch(this.onError)},
               {label: 'Show the difference', action: () => this.review()},
               {label: 'Keep editing', main: true}]);
  }
}
