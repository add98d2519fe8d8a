// Record and Stop: the bench records the panel's tokens after each frame, the
// clicks and the key events; once stopped, the recording is offered as a
// timeline CSV and a JSON file of the clicks and key events. A recording
// stops by itself at its limit (a 15 MiB CSV, which the bench loads back, or
// 100,000 clicks and key events), and says so.

import {apiUrl, postJson} from './api.js';
import {setText} from './set_text.js';

export class Recording {
  constructor({recordButton, stopButton, statusText, downloads, onError}) {
    this.recordButton = recordButton;
    this.stopButton = stopButton;
    this.statusText = statusText;
    this.downloads = downloads;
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
    const time = recording.time === null ? '' : `${Number(recording.time).toFixed(1)} s`;
    setText(this.statusText, active ? `recording ${time} · ${recording.events} clicks and key events`
        : recording.time === null ? 'nothing recorded'
        : recording.full ? `recorded ${time}: stopped at the limit (15 MiB of CSV or 100,000 events)`
        : `recorded ${time}`);
    const offered = !active && recording.time !== null;
    if (offered === (this.downloads.childElementCount > 0)) return;
    const link = (path, file, text) => {
      const anchor = Object.assign(document.createElement('a'), {href: apiUrl(path), download: file, textContent: text});
      anchor.dataset.download = file;
      return anchor;
    };
    this.downloads.replaceChildren(...(offered ? [
      link('/api/recording/timeline.csv', 'recording.csv', 'tokens (timeline CSV)'),
      link('/api/recording/events.json', 'recording-events.json', 'clicks and key events (JSON)'),
    ] : []));
  }
}
