// Saving the panel file: the page shows what a save would write (the diff
// from the file as read) before it writes; it marks edits not yet saved and
// asks before the page is closed with any. When the file changed on disk
// since it was read, the bench writes nothing (409), and the page offers no
// write while it knows of the change: it offers to read the file again, the
// bench then making the edits not saved again on top of it and naming any
// whose lines changed there; nothing is lost either way.

import {layout} from './layout_requests.js';

export class SavePanel {
  constructor({saveButton, mark, dialog, onError}) {
    this.saveButton = saveButton;
    this.mark = mark;
    this.dialog = dialog;
    this.onError = onError;
    this.unsaved = false;
    this.changedOnDisk = false;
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
    this.changedOnDisk = Boolean(panel.edit?.changed_on_disk);
    this.file = panel.panel ?? this.file;
    this.mark.hidden = !this.unsaved && !panel.edit?.changed_on_disk;
    this.mark.textContent = panel.edit?.changed_on_disk ? '● changed on disk' : '● unsaved';
    this.mark.classList.toggle('error', Boolean(panel.edit?.changed_on_disk));
    if (this.unsaved && !document.title.startsWith('* ')) document.title = `* ${document.title}`;
    if (!this.unsaved && document.title.startsWith('* ')) document.title = document.title.slice(2);
  }

  // The dialog: a heading, a text, the diff or a list (or none), and its buttons.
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
      if (this.changedOnDisk) {
        this.open(`${this.file} changed on disk`,
                  `Another program changed ${this.file} since it was read, so a save would be refused rather than ` +
                  `write over it. ${readAgainText} Your edits:`, diff,
                  [readAgainButton(this), {label: 'Keep editing', main: true}]);
        return;
      }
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
              `${reason}. Nothing was written, and your edits are still here. ${readAgainText}`,
              null,
              [readAgainButton(this), {label: 'Show the difference', action: () => this.review()},
               {label: 'Keep editing', main: true}]);
  }

  // The file read from disk again, and what became of the edits not saved.
  async readAgain() {
    try {
      const {replayed, left_out: leftOut} = await layout.reloadFromDisk();
      const made = replayed === 1 ? 'your edit not yet saved is' : `your ${replayed} edits not yet saved are`;
      let text = `${this.file} is read again` +
                 (replayed ? `, and ${made} made again on top of it: Undo takes them back, down to the file as it ` +
                             'is on disk now.' : '.');
      if (leftOut.length) {
        text += ` ${leftOut.length === 1 ? 'This edit was' : 'These edits were'} left out, as their lines changed ` +
                'on disk:';
      }
      this.open('Read from disk', text, leftOut.length ? leftOut.join('\n') : null, [{label: 'OK', main: true}]);
    } catch (error) {
      this.onError(error);
    }
  }
}

const readAgainText = 'Read it from disk again: your edits not yet saved are made again on top of it, and any ' +
                      'whose lines changed there is left out and named; Undo then takes back only your edits, ' +
                      'never what the other program wrote.';

function readAgainButton(savePanel) {
  return {label: 'Read it from disk', action: () => savePanel.readAgain()};
}
