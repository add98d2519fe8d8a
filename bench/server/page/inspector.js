// The gauge under the pointer, element by element: what each one's frame
// gave (values, angle, picture, text, flags) and whether it is hidden, then
// the gauge's faults in that frame.

import {numberFrom} from './api.js';

function shown(value) {
  if (value === undefined) return '';
  if (value === null) return '—';
  if (Array.isArray(value)) return value.map(shown).join(', ');
  const number = numberFrom(value);
  if (typeof number === 'number') {
    return Number.isFinite(number) ? String(Math.round(number * 1000) / 1000) : String(value);
  }
  return String(value);
}

function cell(tag, text, className = '') {
  const node = document.createElement(tag);
  node.textContent = text;
  if (className) node.className = className;
  return node;
}

const columns = [
  ['#', (element) => element.index],
  ['kind', (element) => element.kind],
  ['value', (element, state) => shown(state?.value ?? state?.values)],
  ['angle', (element, state) => shown(state?.angle)],
  ['bitmap', (element, state) => shown(state?.picture ?? element.resource)],
  ['text', (element, state) => state?.text ?? ''],
  ['flags', (element, state) => {
    const flags = state?.flags ?? element.flags;
    const words = [];
    if (flags !== undefined) words.push(`0x${flags.toString(16).toUpperCase()}`);
    if (state?.hidden) words.push('hidden');
    if (state?.lit) words.push('lit');
    return words.join(' ');
  }],
];

export class Inspector {
  constructor(box) {
    this.box = box;
    this.view = null;
  }

  inspect(view) {
    if (view) this.view = view;  // the last gauge stays shown when the pointer leaves
  }

  show(state) {
    const view = this.view;
    if (!view) {
      this.shown = null;
      this.box.replaceChildren(cell('p', 'Point at a gauge to see its elements.', 'quiet'));
      return;
    }
    const placeState = state?.places?.find((candidate) => candidate.id === view.place.id);
    const shown = JSON.stringify([view.place.id, view.problem(), placeState?.elements, placeState?.faults]);
    if (shown === this.shown) return;  // nothing new: leave the table be
    this.shown = shown;
    const heading = cell('h3', `${view.place.gauge ?? view.place.module} — place ${view.place.id}`);
    const problem = view.problem();
    if (problem || !view.module) {
      this.box.replaceChildren(heading, cell('p', problem ?? 'module not found', 'fault'));
      return;
    }
    const table = document.createElement('table');
    table.className = 'inspector-table';
    const head = table.createTHead().insertRow();
    for (const [title] of columns) head.append(cell('th', title));
    const body = table.createTBody();
    view.module.elements.forEach((element, index) => {
      const elementState = placeState?.elements?.[index];
      const row = body.insertRow();
      if (elementState?.hidden) row.className = 'hidden-element';
      for (const [, read] of columns) row.append(cell('td', String(read(element, elementState) ?? '')));
    });
    const faults = placeState?.faults ?? [];
    const faultList = faults.length ? Object.assign(document.createElement('ul'), {className: 'fault'}) :
        cell('p', 'no faults', 'quiet');
    for (const fault of faults) faultList.append(cell('li', fault));
    this.box.replaceChildren(heading, table, faultList);
  }
}
