// A window's own keys, as the panel file spells them: its title, background
// (a bitmap of the panel's folder) or colour, design size, place and size on
// the screen, visibility and ident; and windows added and removed. A field
// left empty removes its key from the file.

const keys = [
  {key: 'title', label: 'title'},
  {key: 'file', label: 'background', bitmap: true},
  {key: 'file_1024', label: 'background ≥ 1024', bitmap: true},
  {key: 'background_color', label: 'colour R,G,B'},
  {key: 'size_mm', label: 'design size W,H'},
  {key: 'position', label: 'anchor 0–8'},
  {key: 'window_pos', label: 'position X,Y'},
  {key: 'window_size', label: 'size W,H'},
  {key: 'window_size_ratio', label: 'size ratio'},
  {key: 'visible', label: 'visible 0|1'},
  {key: 'ident', label: 'ident'},
];

export class WindowKeys {
  // `onChange(number, {key: value|null})`, `onAdd()`, `onRemove(number)`.
  constructor({box, onChange, onAdd, onRemove}) {
    this.box = box;
    this.onChange = onChange;
    this.onAdd = onAdd;
    this.onRemove = onRemove;
    this.number = 0;      // the window shown
    this.bitmaps = [];
    this.shown = null;
  }

  setBitmaps(bitmaps) {
    this.bitmaps = bitmaps;
    this.shown = null;
  }

  // Shows window `number` (kept when it is still there) of `panel`.
  show(panel, number = this.number) {
    this.number = panel.windows.some((window) => window.number === number) ? number : 0;
    const window = panel.windows.find((candidate) => candidate.number === this.number);
    const shown = JSON.stringify([panel.windows.map(({number: n, title}) => [n, title]), window?.keys, this.bitmaps]);
    if (shown === this.shown) return;
    // A field the designer is typing in stays as typed until they leave it.
    if (document.activeElement?.matches?.('.window-keys input') && this.box.contains(document.activeElement)) return;
    this.shown = shown;

    const pick = Object.assign(document.createElement('select'), {className: 'window-pick'});
    pick.setAttribute('aria-label', 'window');
    for (const {number: n, title} of panel.windows) {
      pick.append(new Option(`${String(n).padStart(2, '0')} ${title}`, String(n), false, n === this.number));
    }
    pick.addEventListener('change', () => this.show(panel, Number(pick.value)));
    const add = Object.assign(document.createElement('button'), {type: 'button', textContent: 'Add window'});
    add.addEventListener('click', () => this.onAdd());
    const remove = Object.assign(document.createElement('button'), {type: 'button', textContent: 'Remove'});
    remove.disabled = !window || panel.windows.length < 2;
    remove.addEventListener('click', () => {
      if (confirm(`Remove window ${this.number} (${window.title}) and its gauges?`)) this.onRemove(this.number);
    });
    const head = Object.assign(document.createElement('div'), {className: 'flight-row'});
    head.append(pick, add, remove);

    const fields = Object.assign(document.createElement('div'), {className: 'window-keys'});
    for (const {key, label, bitmap} of keys) {
      const value = window?.keys?.[key] ?? '';
      const name = Object.assign(document.createElement('label'), {textContent: label});
      let field;
      if (bitmap) {
        field = document.createElement('select');
        field.append(new Option('none', ''));
        for (const file of new Set([...this.bitmaps, ...(value ? [value] : [])])) {
          field.append(new Option(file, file, false, file === value));
        }
      } else {
        field = Object.assign(document.createElement('input'), {type: 'text', value});
      }
      field.dataset.key = key;
      field.id = `window-key-${key}`;
      name.htmlFor = field.id;
      field.addEventListener('change', () => {
        const text = field.value.trim();
        this.onChange(this.number, {[key]: text === '' ? null : text});
      });
      fields.append(name, field);
    }
    this.box.replaceChildren(head, fields);
  }
}
