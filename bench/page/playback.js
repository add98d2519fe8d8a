// A timeline played on the panel: the chosen CSV file goes to the bench, which
// then sets its values in each frame; play, pause, a seek slider, the speed
// and the time drive it there. The time shows as a pilot reads it: into the
// flight (h:mm:ss) and, for a log that kept one, on its clock. Seeking goes
// to the second: the slider's arrow keys step a second (Shift: ten), the
// buttons beside the time field step likewise for a finger, and the field
// takes a time as the commands do (1:05:30, 5:30, 10:30:00 on the log's
// clock, or seconds), read by the bench. The controls show what the frames
// say, except the slider while the user drags it.

import {deleteJson, postJson, postText} from './api.js';
import {setText} from './set_text.js';

const secondsADay = 86400;

// 1:05:30: whole seconds, as a clock shows them (a hair under a second is
// the second before only by the sum's rounding).
export function elapsedText(seconds) {
  const whole = Math.floor(Math.abs(seconds) + 1e-6);
  const sign = seconds < 0 && whole > 0 ? '-' : '';
  const two = (value) => String(value).padStart(2, '0');
  return `${sign}${Math.floor(whole / 3600)}:${two(Math.floor(whole / 60) % 60)}:${two(whole % 60)}`;
}

// 10:30:00: the time of day `seconds` after some midnight.
export function clockText(seconds) {
  const ofDay = ((Math.floor(seconds + 1e-6) % secondsADay) + secondsADay) % secondsADay;
  return elapsedText(ofDay).padStart(8, '0');
}

// The keys of the slider: seconds to step, or an end to go to.
const keySteps = {ArrowLeft: -1, ArrowDown: -1, ArrowRight: 1, ArrowUp: 1, PageDown: -60, PageUp: 60};
const shiftedStep = 10;

export class Playback {
  // A timeline the bench could not read says why in `loadError` (beside the
  // file's picker, where a finger is: on a tablet the drawer covers the status
  // bar) and through `onError`, until one is read; `onLoaded()` is told then.
  // `timeText` holds the readings ([data-reading=elapsed|clock|name]);
  // `fineSeek` the step buttons ([data-step]), the time field's form and its
  // error ([data-seek-error]).
  constructor({fileInput, loadError, playButton, seekSlider, timeText, fineSeek, speedSelect, ejectButton, onError,
               onLoaded}) {
    this.playButton = playButton;
    this.seekSlider = seekSlider;
    this.speedSelect = speedSelect;
    this.ejectButton = ejectButton;
    this.onError = onError;
    this.readings = Object.fromEntries(
        [...timeText.querySelectorAll('[data-reading]')].map((node) => [node.dataset.reading, node]));
    this.stepButtons = [...fineSeek.querySelectorAll('[data-step]')];
    this.seekForm = fineSeek.querySelector('form');
    this.seekField = this.seekForm.querySelector('input');
    this.goButton = this.seekForm.querySelector('button[type=submit]');
    this.seekError = fineSeek.querySelector('[data-seek-error]');
    this.playing = false;
    this.dragging = false;
    this.pendingSeek = null;
    this.seeking = null;
    // The time last sought, until a frame shows it: steps go on from it,
    // whatever older frames still on their way say.
    this.target = null;
    this.shown = null;  // the playback last shown

    fileInput.addEventListener('change', async () => {
      const file = fileInput.files[0];
      if (!file) return;
      try {
        const reply = await postText(`/api/timeline?name=${encodeURIComponent(file.name)}`, await file.text());
        this.target = null;
        this.show(reply.playback);
        loadError.hidden = true;
        onLoaded();
      } catch (error) {
        loadError.textContent = String(error.message ?? error);
        loadError.hidden = false;
        onError(error);
      }
      fileInput.value = '';  // the same file again is a change too
    });
    playButton.addEventListener('click', () => this.command(this.playing ? {pause: true} : {play: true}));
    speedSelect.addEventListener('change', () => this.command({speed: Number(speedSelect.value)}));
    ejectButton.addEventListener('click', () =>
      deleteJson('/api/timeline').then((reply) => this.show(reply.playback), onError));
    seekSlider.addEventListener('pointerdown', () => (this.dragging = true));
    for (const end of ['pointerup', 'pointercancel']) seekSlider.addEventListener(end, () => (this.dragging = false));
    seekSlider.addEventListener('input', () => this.seek(Number(seekSlider.value)));
    seekSlider.addEventListener('keydown', (event) => this.seekByKey(event));
    for (const button of this.stepButtons) {
      button.addEventListener('click', () => this.step(Number(button.dataset.step)));
    }
    this.seekForm.addEventListener('submit', (event) => {
      event.preventDefault();
      this.seekTo(this.seekField.value);
    });
    this.show({loaded: false});
  }

  command(body) {
    postJson('/api/playback', body).then((reply) => this.show(reply.playback), this.onError);
  }

  // A drag sends many times: the newest one goes next, one request at a time.
  seek(time) {
    this.pendingSeek = time;
    this.target = time;
    if (this.seeking) return;
    this.seeking = (async () => {
      while (this.pendingSeek !== null) {
        const seek = this.pendingSeek;
        this.pendingSeek = null;
        await postJson('/api/playback', {seek}).catch(this.onError);
      }
      this.seeking = null;
    })();
  }

  // From the time last asked for, or else the one shown, held within the timeline.
  step(seconds) {
    if (!this.shown?.loaded) return;
    const from = this.target ?? Number(this.seekSlider.value);
    const time = Math.min(this.shown.end, Math.max(this.shown.start, from + seconds));
    this.seekSlider.value = time;
    this.seek(time);
  }

  seekByKey(event) {
    if (!this.shown?.loaded) return;
    if (event.key === 'Home' || event.key === 'End') {
      event.preventDefault();
      this.step(event.key === 'Home' ? -Infinity : Infinity);
      return;
    }
    const step = keySteps[event.key];
    if (step === undefined || event.altKey || event.ctrlKey || event.metaKey) return;
    event.preventDefault();
    this.step(event.shiftKey && Math.abs(step) === 1 ? step * shiftedStep : step);
  }

  // The field's text, read by the bench as the commands read a time; what it
  // refuses shows under the field, in the bench's words.
  async seekTo(text) {
    if (!text.trim()) return;
    try {
      const reply = await postJson('/api/playback', {seek: text});
      this.seekError.hidden = true;
      this.seekField.classList.remove('invalid');
      this.target = null;
      this.show(reply.playback);
    } catch (error) {
      this.seekError.textContent = String(error.reason ?? error.message ?? error);
      this.seekError.hidden = false;
      this.seekField.classList.add('invalid');
    }
  }

  // `playback` as GET /api/state gives it.
  show(playback) {
    if (!playback) return;
    this.shown = playback;
    const loaded = playback.loaded;
    for (const control of [this.playButton, this.seekSlider, this.speedSelect, this.ejectButton, ...this.stepButtons,
                           this.seekField, this.goButton]) {
      control.disabled = !loaded;
    }
    // The speed the server holds, whether or not a timeline is loaded: the next one plays at it.
    if (playback.speed !== undefined && document.activeElement !== this.speedSelect) {
      this.speedSelect.value = String(playback.speed);
    }
    const {elapsed, clock, name} = this.readings;
    if (!loaded) {
      this.playing = false;
      this.target = null;
      setText(this.playButton, 'Play');
      setText(elapsed, 'no timeline');
      setText(clock, '');
      setText(name, '');
      return;
    }
    this.playing = playback.playing;
    setText(this.playButton, playback.playing ? 'Pause' : 'Play');
    this.seekSlider.min = playback.start;
    this.seekSlider.max = playback.end;
    // Playing, the time moves on from a seek at once: the frames say where it is.
    if (this.target !== null && (playback.playing || (!this.seeking && playback.time === this.target))) {
      this.target = null;
    }
    if (!this.dragging && this.target === null) this.seekSlider.value = playback.time;
    setText(elapsed, `${elapsedText(playback.time)} / ${elapsedText(playback.end)}`);
    // A log's clock: its time of day at the start, on from there.
    const hasClock = playback.start_clock !== undefined;
    setText(clock, hasClock ? `${clockText(playback.start_clock + playback.time - playback.start)} on the log's clock` : '');
    setText(name, playback.name);
  }
}
