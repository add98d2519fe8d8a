// The gauge under the pointer, element by element: what each one's frame
// gave (values, angle, picture, text, flags) and whether it is hidden, then
// the gauge's faults in that frame.

import {numberFrom} from './api.js';
import {setText} from './set_text.js';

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

function faultList(faults) {
  if (!faults.length) return cell('p', 'no faults', 'quiet');
  const list = Object.assign(document.createElement('ul'), {className: 'fault'});
  for (const fault of faults) list.append(cell('li', fault));
  return list;
}

export class Inspector {
  constructor(box) {
    this.box = box;
    this.view = null;
    this.shown = null;  // what the box holds: 'nothing', a gauge's problem, or a gauge's table
    this.rows = [];     // the table's rows, each with its cells
    this.faults = null;
    this.module = null;
  }

  inspect(view) {
    if (view) this.view = view;  // the last gauge stays shown when the pointer leaves
  }

  show(state) {
    const view = this.view;
    if (!view) {
      this.showOnce('nothing', () => [cell('p', 'Point at a gauge, or tap it, to see its elements.', 'quiet')]);
      return;
    }
    const heading = () => cell('h3', `${view.place.gauge ?? view.place.module} — place ${view.place.id}`);
    const problem = view.problem() ?? (view.module ? null : 'module not found');
    if (problem) {
      this.showOnce(JSON.stringify([view.place.id, problem]), () => [heading(), cell('p', problem, 'fault')]);
      return;
    }
    const placeState = state?.places?.find((candidate) => candidate.id === view.place.id);
    // A module loaded afresh may have other elements: its table is built anew.
    if (this.module !== view.module) this.shown = null;
    this.module = view.module;
    if (this.showOnce(JSON.stringify([view.place.id, view.module.name]), () => [heading(), ...this.table(view.module)])) {
      this.faults = null;
    }
    view.module.elements.forEach((element, index) => {
      const elementState = placeState?.elements?.[index];
      const {row, cells} = this.rows[index];
      row.classList.toggle('hidden-element', Boolean(elementState?.hidden));
      columns.forEach(([, read], column) => setText(cells[column], String(read(element, elementState) ?? '')));
    });
    const faults = placeState?.faults ?? [];
    const faultsText = JSON.stringify(faults);
    if (faultsText !== this.faults) {
      this.faults = faultsText;
      this.box.lastChild.replaceWith(faultList(faults));
    }
  }

  // Fills the box anew only when `key` changed; says whether it did.
  showOnce(key, children) {
    if (key === this.shown) return false;
    this.shown = key;
    this.box.replaceChildren(...children());
    return true;
  }

  // The table of a module's elements, cells empty, and a placeholder for the
  // faults under it.
  table(module) {
    const table = document.createElement('table');
    table.className = 'inspector-table';
    const head = table.createTHead().insertRow();
    for (const [title] of columns) head.append(cell('th', title));
    const body = table.createTBody();
    this.rows = module.elements.map(() => {
      const row = body.insertRow();
      return {row, cells: columns.map(() => row.appendChild(cell('td', '')))};
    });
    return [table, cell('p', '')];
  }
}
