// The live feed (`serve --feed udp:PORT`), as the frames report it: in the
// status bar, whether it is receiving, its records a second and the age of
// its last record; in the token controls, a note on every token it sets while
// it runs. The controls show the fed values as they show any frame's; once
// the feed has been quiet for two seconds the bench reports it stopped, the
// notes go, and what the user sets stays set.

import {setText} from './set_text.js';

function feedText(feed) {
  const age = feed.last_record_age === null ? 'no record yet' : `last ${Number(feed.last_record_age).toFixed(1)} s ago`;
  const refused = feed.refused ? ` · ${feed.refused} refused` : '';
  return feed.receiving ? `feed: receiving · ${feed.records_per_second} records/s · ${age}${refused}`
                        : `feed: stopped · ${age}${refused}`;
}

export class FeedStatus {
  // `statusBar`: where the feed's line goes; `tokensBox` and `powerNote`:
  // the token controls and the power switch's note, as controls.js builds them.
  constructor({statusBar, tokensBox, powerNote}) {
    this.line = Object.assign(document.createElement('span'), {id: 'feed-status', hidden: true});
    statusBar.prepend(this.line);
    this.tokensBox = tokensBox;
    this.powerNote = powerNote;
    this.marked = new Map();  // token -> the notes added to its controls
  }

  // `feed`: the state's "feed", or undefined when the bench has no feed.
  show(feed) {
    this.line.hidden = !feed;
    if (!feed) return;
    setText(this.line, feedText(feed));
    this.line.title = feed.last_refusal ? `last refused: ${feed.last_refusal}` : `UDP ${feed.address}`;
    this.line.classList.toggle('error', !feed.receiving);
    this.mark(new Set(feed.receiving ? feed.tokens : []), feed.address);
  }

  // A token shown by several gauges has a control in each.
  mark(fed, address) {
    for (const [token, notes] of this.marked) {
      if (fed.has(token) && notes.every((note) => note.isConnected)) continue;
      for (const note of notes) note.remove();
      this.marked.delete(token);
    }
    const text = `Fed from UDP ${address}: the feed sets this token while it runs; ` +
                 'two seconds after its last record it is yours again.';
    const noteAfter = (place) => {
      const note = Object.assign(document.createElement('p'), {className: 'driven-note fed-note', textContent: text});
      place(note);
      return note;
    };
    for (const token of fed) {
      if (this.marked.has(token)) continue;
      const rows = [...this.tokensBox.querySelectorAll(`.token-value[data-token="${token}"]`)]
                       .map((field) => field.closest('.token-row'));
      const notes = rows.map((row) => noteAfter((note) => row.append(note)));
      if (token === '0x301' && this.powerNote) notes.push(noteAfter((note) => this.powerNote.after(note)));
      if (notes.length) this.marked.set(token, notes);
    }
  }
}
