// The panel alone, as the simulator shows it: the page's controls hidden, the
// windows placed on this screen as `gauge-bench panel --screen` places them
// (the bench lays them out: GET /api/screen), over sky and ground. Windows
// the panel file starts hidden (visible=0) are hidden here too; Shift+1 to
// Shift+9 show and hide the panel's first nine windows, as in the simulator,
// and so do the numbered buttons of the faint bar in the corner, for fingers.
// Exit, or Escape, gives the page back.

import {getJson} from './api.js';

export class ScreenView {
  constructor({panelView, enterButton, bar, windowButtons, exitButton, onError}) {
    this.panelView = panelView;
    this.bar = bar;
    this.windowButtons = windowButtons;
    this.onError = onError;
    this.active = false;
    this.windows = [];    // the panel's windows, from /api/panel
    this.open = null;     // index -> shown; null until the first layout says what the file starts with
    this.layouts = 0;     // the newest layout asked for wins
    this.fullScreen = false;

    enterButton.addEventListener('click', () => this.enter());
    exitButton.addEventListener('click', () => this.exit());
    document.addEventListener('keydown', (event) => {
      if (!this.active) return;
      const digit = /^Digit([1-9])$/.exec(event.code);
      if (event.shiftKey && digit) {
        this.toggle(Number(digit[1]) - 1);
        event.preventDefault();
      } else if (event.key === 'Escape' && !document.fullscreenElement) {
        this.exit();
      }
    });
    // Leaving the browser's full screen (its own gesture or key) leaves the view too.
    document.addEventListener('fullscreenchange', () => {
      if (this.fullScreen && !document.fullscreenElement) {
        this.fullScreen = false;
        this.exit();
      }
    });
  }

  build(panel) {
    this.windows = panel.windows;
    if (this.open && this.open.size !== panel.windows.length) this.open = null;
    if (this.active) this.layOut();
  }

  async enter() {
    this.active = true;
    document.body.classList.add('screen-view');
    this.bar.hidden = false;
    // The browser's own full screen where it allows it; the view works without.
    try {
      await document.documentElement.requestFullscreen?.({navigationUI: 'hide'});
      this.fullScreen = Boolean(document.fullscreenElement);
    } catch {
      this.fullScreen = false;
    }
    await this.layOut();
  }

  exit() {
    if (!this.active) return;
    this.active = false;
    document.body.classList.remove('screen-view');
    this.bar.hidden = true;
    this.panelView.showOnScreen(null);
    if (document.fullscreenElement) document.exitFullscreen().catch(() => {});
  }

  // Asks the bench where the windows go on a screen of the page's size.
  async layOut() {
    const asked = ++this.layouts;
    try {
      const screen = await getJson(`/api/screen?width=${Math.max(1, Math.round(window.innerWidth))}` +
                                   `&height=${Math.max(1, Math.round(window.innerHeight))}`);
      if (asked !== this.layouts || !this.active) return;
      if (!this.open) this.open = new Map(screen.windows.map(({window: index, visible}) => [index, visible]));
      this.panelView.showOnScreen(screen, (index) => this.open.get(index) !== false);
      this.showButtons();
    } catch (error) {
      this.onError(error);
    }
  }

  toggle(index) {
    if (!this.open || !this.open.has(index)) return;
    this.open.set(index, !this.open.get(index));
    this.panelView.applyZoom();
    this.showButtons();
  }

  // One button per window, for the first nine (Shift+1 to Shift+9).
  showButtons() {
    const buttons = this.windows.slice(0, 9).map((window, index) => {
      const button = Object.assign(document.createElement('button'), {type: 'button', textContent: String(index + 1)});
      button.title = `${window.title} (Shift+${index + 1})`;
      button.dataset.window = index;
      button.classList.toggle('active', this.open?.get(index) !== false);
      button.setAttribute('aria-pressed', String(this.open?.get(index) !== false));
      button.addEventListener('click', () => this.toggle(index));
      return button;
    });
    this.windowButtons.replaceChildren(...buttons);
  }
}
