// Controls built from the gauges: for each gauge, the tokens it reads, named
// and with units from the catalogue, each a slider over its catalogue range
// and a number field that also takes nan, inf and -inf; the power switch; the
// presets. What the user changes goes to the bench, which answers with every
// token's value; what the frames say is shown wherever the user is not at work.
// A token a loaded timeline sets is taken back by the next frame: a control
// moved there says so, rather than snapping back without a word.

import {numberForServer, numberFrom, postJson} from './api.js';

const powerToken = '0x301';
const sliderSteps = 1000;

// The number a field holds: a decimal number, or nan, inf, -inf; null when
// it is none of these.
export function parseTokenValue(text) {
  const word = text.trim().toLowerCase();
  if (word === 'nan') return NaN;
  if (word === 'inf' || word === '+inf' || word === 'infinity') return Infinity;
  if (word === '-inf' || word === '-infinity') return -Infinity;
  if (!/^[-+]?(\d+\.?\d*|\.\d+)(e[-+]?\d+)?$/.test(word)) return null;
  return Number(word);
}

function shownValue(value) {
  if (!Number.isFinite(value)) return String(numberForServer(value));
  return String(Math.round(value * 1e6) / 1e6);
}

function element(tag, properties = {}, children = []) {
  const node = Object.assign(document.createElement(tag), properties);
  node.append(...children);
  return node;
}

class TokenRow {
  constructor(token, send) {
    this.hex = token.hex;
    const min = Number.isFinite(token.min) ? token.min : 0;
    const max = Number.isFinite(token.max) && token.max > min ? token.max : min + 1;
    const step = token.kind === 'continuous' ? (max - min) / sliderSteps : 1;
    this.slider = element('input', {type: 'range', min, max, step, value: min});
    this.slider.setAttribute('aria-label', `${token.name ?? token.hex} slider`);
    this.field = element('input', {type: 'text', className: 'token-value', spellcheck: false});
    this.field.setAttribute('aria-label', `${token.name ?? token.hex} value`);
    this.field.dataset.token = token.hex;
    this.slider.dataset.token = token.hex;
    const unit = token.unit ? ` (${token.unit})` : '';
    this.node = element('div', {className: 'token-row'}, [
      element('label', {className: 'token-name', title: `${token.hex}, ${min} to ${max}`},
              [element('span', {textContent: `${token.name ?? 'unknown'}${unit}`}),
               element('code', {textContent: token.hex})]),
      this.slider, this.field]);
    this.note = element('p', {className: 'driven-note', hidden: true});
    this.node.append(this.note);

    this.dragging = false;
    this.slider.addEventListener('pointerdown', () => (this.dragging = true));
    for (const end of ['pointerup', 'pointercancel']) this.slider.addEventListener(end, () => (this.dragging = false));
    this.slider.addEventListener('input', () => send(this.hex, Number(this.slider.value)));
    this.field.addEventListener('change', () => {
      const value = parseTokenValue(this.field.value);
      this.field.classList.toggle('invalid', value === null);
      this.field.title = value === null ? `"${this.field.value}" is not a number, nan, inf or -inf` : '';
      if (value !== null) send(this.hex, value);
    });
  }

  // `timeline`: the name of the loaded timeline that sets this token, or null.
  explain(timeline) {
    this.note.hidden = !timeline;
    if (timeline) this.note.textContent = drivenText(timeline);
  }

  // Shows what the frames say, unless the user is dragging the slider or
  // typing in the field: then the next frame after that shows it.
  show(value) {
    if (value === undefined || Object.is(value, this.shown)) return;
    if (this.dragging || document.activeElement === this.field) return;
    this.shown = value;
    if (Number.isFinite(value)) this.slider.value = value;
    this.field.value = shownValue(value);
    this.field.classList.remove('invalid');
  }
}

function drivenText(timeline) {
  return `The timeline ${timeline} sets this token while it is loaded: Unload it to set the token here.`;
}

export class Controls {
  constructor({tokensBox, powerSwitch, powerNote, presetsBox, onError}) {
    this.tokensBox = tokensBox;
    this.powerSwitch = powerSwitch;
    this.powerNote = powerNote;
    this.timeline = {name: null, tokens: new Set()};  // the loaded timeline and the tokens it sets
    this.presetsBox = presetsBox;
    this.onError = onError;
    this.rows = [];
    this.pending = {};  // token -> value not yet sent
    this.sending = null;
    powerSwitch.addEventListener('change', () => this.send(powerToken, powerSwitch.checked ? 1 : 0));
  }

  // The timeline that drives tokens now, from `playback` as the frames give it.
  followTimeline(playback) {
    const tokens = playback?.loaded ? playback.tokens ?? [] : [];
    const name = playback?.loaded ? playback.name : null;
    if (name === this.timeline.name && tokens.join() === [...this.timeline.tokens].join()) return;
    this.timeline = {name, tokens: new Set(tokens)};
    for (const row of this.rows) if (!this.timeline.tokens.has(row.hex)) row.explain(null);
    if (!this.timeline.tokens.has(powerToken)) this.powerNote.hidden = true;
  }

  // The timeline's name when it sets `hex`, else null.
  drivenBy(hex) {
    return this.timeline.tokens.has(hex) ? this.timeline.name : null;
  }

  // Slider moves come faster than the bench needs them: the newest value of
  // each token goes in the next request, one request at a time.
  send(hex, value) {
    const timeline = this.drivenBy(hex);
    if (hex === powerToken) {
      this.powerNote.hidden = !timeline;
      if (timeline) this.powerNote.textContent = drivenText(timeline);
    } else {
      for (const row of this.rows) if (row.hex === hex) row.explain(timeline);
    }
    this.pending[hex] = numberForServer(value);
    if (this.sending) return;
    this.sending = (async () => {
      while (Object.keys(this.pending).length) {
        const body = this.pending;
        this.pending = {};
        try {
          const reply = await postJson('/api/tokens', body);
          this.show(reply.tokens);
        } catch (error) {
          this.onError(error);
        }
      }
      this.sending = null;
    })();
  }

  build(panel) {
    // A rebuilt panel keeps the groups the user had open.
    const open = new Set([...this.tokensBox.querySelectorAll('details.token-group[open]')]
                             .map((group) => group.dataset.module));
    this.rows = [];
    const groups = [];
    const shown = new Set();
    for (const place of panel.places) {
      const module = panel.modules.find((candidate) => candidate.name === place.module);
      if (!module || shown.has(module.name)) continue;
      shown.add(module.name);
      const seen = new Set();
      const tokens = (module.tokens ?? []).filter((token) => token.hex !== powerToken && !seen.has(token.hex) &&
                                                          seen.add(token.hex));
      const row = (token) => {
        const made = new TokenRow(token, (hex, value) => this.send(hex, value));
        this.rows.push(made);
        return made.node;
      };
      // Tokens the catalogue does not know have no name, unit or range: they
      // stay folded away under the ones it knows.
      const known = tokens.filter((token) => token.name).map(row);
      const unknown = tokens.filter((token) => !token.name).map(row);
      const contents = known.length || unknown.length ? known :
          [element('p', {className: 'quiet', textContent: 'reads no token but the power'})];
      if (unknown.length) {
        contents.push(element('details', {className: 'unknown-tokens'}, [
          element('summary', {textContent: `${unknown.length} not in the catalogue`}), ...unknown]));
      }
      const group = element('details', {className: 'token-group', open: open.has(module.name)},
                            [element('summary', {textContent: module.gauge ?? module.name}), ...contents]);
      group.dataset.module = module.name;
      groups.push(group);
    }
    this.tokensBox.replaceChildren(...groups);
    this.presetsBox.replaceChildren(...(panel.presets ?? []).map((preset) => {
      const button = element('button', {type: 'button', textContent: preset.replaceAll('_', ' ')});
      button.dataset.preset = preset;
      button.addEventListener('click', () =>
        postJson('/api/preset', {preset}).then((reply) => reply.tokens && this.show(reply.tokens), this.onError));
      return button;
    }));
  }

  // `tokens`: every token's value as the bench writes them ({"0x3D": 95.5}).
  show(tokens) {
    const values = Object.fromEntries(Object.entries(tokens ?? {}).map(([hex, value]) => [hex, numberFrom(value)]));
    for (const row of this.rows) row.show(values[row.hex]);
    if (values[powerToken] !== undefined && document.activeElement !== this.powerSwitch) {
      this.powerSwitch.checked = Math.trunc(values[powerToken]) !== 0;
    }
  }
}
