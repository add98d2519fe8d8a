// The gauge under the pointer, element by element: what each one's frame
// gave (values, angle, picture, text, flags) and whether it is hidden, what
// it follows (the tokens the server found to change it at the panel's state,
// with their values now, in the simulator's unit and the instrument's), then
// the gauge's faults in that frame.

import {getJson, numberFrom} from './api.js';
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

const hexKey = (token) => `0x${token.toString(16).toUpperCase()}`;
const hundredths = (value) => (Number.isFinite(value) ? String(Math.round(value * 100) / 100) : String(value));
const pause = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// "oil_pressure 10656 lb/ft² = 73.95 psi", the value the frame ran with when
// the frame tells it, else the one probed.
function reading(token, tokens) {
  const given = tokens?.[hexKey(token.token)] ?? token.value;
  const value = numberFrom(given);
  let text = `${token.name ?? hexKey(token.token)} ${shown(given)}${token.symbol ? ` ${token.symbol}` : ''}`;
  const instrument = token.instrument;
  if (instrument) text += ` = ${hundredths((value + instrument.shift) * instrument.factor)} ${instrument.symbol}`;
  return text;
}

function causeText(cause, tokens) {
  if (!cause) return '';
  const followed = cause.follows.map((token) => reading(token, tokens)).join(', ');
  return `follows ${followed || 'no token'}${cause.changes_alone ? '; changes by itself too' : ''}`;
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
    this.causeLines = [];   // what each element follows, a line each
    this.causeNote = null;  // the line that says how those stand, with its button
    // What each element of the inspected module follows, as the server found
    // it: one question at a time, since each costs the server thousands of
    // frames, and only the latest module wanted is asked next.
    this.causes = null;   // {key, answer} or {key, error}
    this.wanted = null;   // {key, name} still to ask
    this.asking = null;   // the key being asked
  }

  askCauses(module) {
    this.wanted = {key: `${module.name}#${module.loads ?? 1}`, name: module.name};
    if (!this.asking) this.takeQuestions();
  }

  async takeQuestions() {
    while (this.wanted) {
      const {key, name} = this.wanted;
      this.wanted = null;
      this.asking = key;
      try {
        this.causes = {key, answer: await getJson(`/api/module/${encodeURIComponent(name)}/causes`)};
      } catch (error) {
        if (error.status === 503) {  // another probe runs: this one waits its turn
          await pause(1000);
          this.wanted ??= {key, name};
        } else {
          this.causes = {key, error: error.reason ?? error.message};
        }
      }
      this.asking = null;
    }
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
      this.askCauses(view.module);
    }
    const causeKey = `${view.module.name}#${view.module.loads ?? 1}`;
    const found = this.causes?.key === causeKey ? this.causes : null;
    view.module.elements.forEach((element, index) => {
      const elementState = placeState?.elements?.[index];
      const {row, cells} = this.rows[index];
      row.classList.toggle('hidden-element', Boolean(elementState?.hidden));
      columns.forEach(([, read], column) => setText(cells[column], String(read(element, elementState) ?? '')));
      this.causeLines[index].classList.toggle('hidden-element', Boolean(elementState?.hidden));
      setText(this.causeLines[index].lastChild, causeText(found?.answer?.causes?.[index], state?.tokens));
    });
    const finding = this.asking === causeKey || this.wanted?.key === causeKey;
    setText(this.causeNote.firstChild,
            finding ? 'Finding what each element follows…'
              : found?.error ? `What each element follows could not be found: ${found.error}`
                : found ? `What each element follows, found at the panel's state of frame ${found.answer.frame}.` : '');
    this.causeNote.firstChild.classList.toggle('fault', Boolean(found?.error) && !finding);
    this.causeNote.lastChild.disabled = finding;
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

  // The table of a module's elements, cells empty; under it, what each
  // element follows, a line each, and the line that says how those stand,
  // with a button that asks again at the panel's state now; then a
  // placeholder for the faults.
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
    const again = cell('button', 'Find again');
    again.type = 'button';
    again.title = 'Probe the module again at the panel\'s state now';
    again.addEventListener('click', () => this.askCauses(module));
    this.causeNote = Object.assign(document.createElement('div'), {className: 'cause-note'});
    this.causeNote.append(cell('span', '', 'quiet'), again);
    const causes = Object.assign(document.createElement('div'), {className: 'causes'});
    this.causeLines = module.elements.map((element) => {
      const line = Object.assign(document.createElement('div'), {className: 'cause'});
      line.dataset.element = element.index;
      line.append(cell('span', `${element.index} ${element.kind}`, 'cause-element'), cell('span', ''));
      return line;
    });
    causes.append(...this.causeLines, this.causeNote);
    return [table, causes, cell('p', '')];
  }
}
