// Record, Mark and Stop: the bench records the tokens each frame runs with,
// the clicks and the key events, and the moments marked; once stopped, the
// recording is offered as one timeline CSV (the tokens, and the clicks as
// #!click lines, which a replay makes again) and, when moments were marked,
// as a scenario that `gauge-bench check` runs ("Save as scenario"). A
// recording stops by itself at its limit (a 15 MiB CSV, which the bench
// loads back, or 100,000 clicks and key events), and says so.

import {apiUrl, postJson} from './api.js';
import {RecordingMarks} from './recording_marks.js';
import {setText} from './set_text.js';

export class Recording {
  constructor({recordButton, stopButton, statusText, downloads, onError}) {
    this.recordButton = recordButton;
    this.stopButton = stopButton;
    this.statusText = statusText;
    this.downloads = downloads;
    this.offered = '';
    this.marks = new RecordingMarks({beside: stopButton, onMarked: (recording) => this.show(recording), onError});
    recordButton.addEventListener('click', () => this.send('start').catch(onError));
    stopButton.addEventListener('click', () => this.send('stop').catch(onError));
  }

  async send(action) {
    const reply = await postJson('/api/recording', {action});
    this.show(reply.recording);
  }

  // `recording` as GET /api/state gives it.
  show(recording) {
    if (!recording) return;
    const active = recording.active;
    this.recordButton.disabled = active;
    this.stopButton.disabled = !active;
    this.recordButton.classList.toggle('recording', active);
    this.marks.show(recording);
    const time = recording.time === null ? '' : `${Number(recording.time).toFixed(1)} s`;
    const marks = recording.marks ? ` · ${recording.marks} marked` : '';
    setText(this.statusText, active ? `recording ${time} · ${recording.events} clicks and key events${marks}`
        : recording.time === null ? 'nothing recorded'
        : recording.full ? `recorded ${time}: stopped at the limit (15 MiB of CSV or 100,000 events)${marks}`
        : `recorded ${time}${marks}`);
    const recorded = !active && recording.time !== null;
    const offered = !recorded ? '' : recording.marks ? 'timeline and scenario' : 'timeline';
    if (offered === this.offered) return;
    this.offered = offered;
    const link = (path, file, text) => {
      const anchor = Object.assign(document.createElement('a'), {href: apiUrl(path), download: file, textContent: text});
      anchor.dataset.download = file;
      return anchor;
    };
    this.downloads.replaceChildren(...(recorded ? [
      link('/api/recording/timeline.csv', 'recording.csv', 'recording (timeline CSV, with its clicks)'),
      ...(recording.marks ? [link('/api/recording/scenario', 'recording-scenario.json', 'Save as scenario')] : []),
    ] : []));
  }
}
