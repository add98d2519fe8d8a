// A timeline played on the panel: the chosen CSV file goes to the bench, which
// then sets its values in each frame; play, pause, a seek slider with the
// time, and the speed drive it there. The controls show what the frames say,
// except the slider while the user drags it.

import {deleteJson, postJson, postText} from './api.js';
import {setText} from './set_text.js';

export class Playback {
  // A timeline the bench could not read says why in `loadError` (beside the
  // file's picker, where a finger is: on a tablet the drawer covers the status
  // bar) and through `onError`, until one is read; `onLoaded()` is told then.
  constructor({fileInput, loadError, playButton, seekSlider, timeText, speedSelect, ejectButton, onError, onLoaded}) {
    this.playButton = playButton;
    this.seekSlider = seekSlider;
    this.timeText = timeText;
    this.speedSelect = speedSelect;
    this.ejectButton = ejectButton;
    this.onError = onError;
    this.playing = false;
    this.dragging = false;
    this.pendingSeek = null;
    this.seeking = null;

    fileInput.addEventListener('change', async () => {
      const file = fileInput.files[0];
      if (!file) return;
      try {
        const reply = await postText(`/api/timeline?name=${encodeURIComponent(file.name)}`, await file.text());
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
    this.show({loaded: false});
  }

  command(body) {
    postJson('/api/playback', body).then((reply) => this.show(reply.playback), this.onError);
  }

  // A drag sends many times: the newest one goes next, one request at a time.
  seek(time) {
    this.pendingSeek = time;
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

  // `playback` as GET /api/state gives it.
  show(playback) {
    if (!playback) return;
    const loaded = playback.loaded;
    for (const control of [this.playButton, this.seekSlider, this.speedSelect, this.ejectButton]) {
      control.disabled = !loaded;
    }
    // The speed the server holds, whether or not a timeline is loaded: the next one plays at it.
    if (playback.speed !== undefined && document.activeElement !== this.speedSelect) {
      this.speedSelect.value = String(playback.speed);
    }
    if (!loaded) {
      this.playing = false;
      setText(this.playButton, 'Play');
      setText(this.timeText, 'no timeline');
      return;
    }
    this.playing = playback.playing;
    setText(this.playButton, playback.playing ? 'Pause' : 'Play');
    this.seekSlider.min = playback.start;
    this.seekSlider.max = playback.end;
    if (!this.dragging && this.pendingSeek === null) this.seekSlider.value = playback.time;
    setText(this.timeText, `${playback.time.toFixed(2)} / ${playback.end.toFixed(2)} s · ${playback.name}`);
  }
}
