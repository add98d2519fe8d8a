// The key events the gauges sent, newest first, with the event's name and
// what the bench did about it.

function hex(number) {
  return `0x${number.toString(16).toUpperCase()}`;
}

export class KeyLog {
  constructor(table) {
    this.body = table.tBodies[0] ?? table.createTBody();
    this.newest = null;
  }

  show(events) {
    const list = events ?? [];
    const last = list.at(-1);
    const signature = last ? `${list.length}:${last.frame}:${last.event}` : '';
    if (signature === this.newest) return;  // nothing new: leave the table be
    this.newest = signature;
    this.body.replaceChildren(...list.slice().reverse().map((event) => {
      const row = document.createElement('tr');
      row.dataset.event = hex(event.event);
      const cell = (text, className = '') => Object.assign(document.createElement('td'), {textContent: text, className});
      const what = cell(`${hex(event.event)} ${event.name ?? ''} = ${event.value}`);
      what.append(Object.assign(document.createElement('div'), {className: 'quiet', textContent: event.module}));
      row.append(cell(Number(event.time).toFixed(2)), what, cell(event.reaction ?? '', 'reaction'));
      return row;
    }));
  }
}
