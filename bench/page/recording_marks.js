// Mark, while recording: the moment the panel shows now, whose gauge values
// "Save as scenario" turns into expectations. The M key marks too, outside
// the fields that take typing.

import {postJson} from './api.js';

export class RecordingMarks {
  // The button goes after `beside`; `onMarked(recording)` hears the state the server answers with.
  constructor({beside, onMarked, onError}) {
    this.button = Object.assign(document.createElement('button'),
                                {type: 'button', id: 'record-mark', textContent: 'Mark', disabled: true,
                                 title: 'Mark this moment: Save as scenario checks every gauge\'s values here (M)'});
    beside.after(this.button);
    const mark = () => postJson('/api/recording', {action: 'mark'}).then((reply) => onMarked(reply.recording), onError);
    this.button.addEventListener('click', mark);
    document.addEventListener('keydown', (event) => {
      if (this.button.disabled || event.key.toLowerCase() !== 'm' || event.ctrlKey || event.metaKey || event.altKey) return;
      if (event.target.closest?.('input, select, textarea, [contenteditable]')) return;
      event.preventDefault();
      mark();
    });
  }

  // Enabled while recording.
  show(recording) {
    this.button.disabled = !recording.active;
  }
}
