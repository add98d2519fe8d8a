// The live panel: the panel's windows with their gauges, painted at the
// display's rate from the newest frame the bench sent (never a backlog), and
// beside them the controls, the key-event log and the designer's tools.

import {followEvents, getJson} from './api.js';
import {loadBitmaps} from './bitmaps.js';
import {Controls} from './controls.js';
import {EditMode} from './edit_mode.js';
import {FeedStatus} from './feed_status.js';
import {followPointer} from './gauge_pointer.js';
import {Inspector} from './inspector.js';
import {KeyLog} from './key_log.js';
import {ModuleList} from './module_list.js';
import {overlayKinds} from './overlays.js';
import {PanelView} from './panel_view.js';
import {Playback} from './playback.js';
import {Recording} from './recording.js';
import {ScreenView} from './screen_view.js';
import {followDrawer} from './side_drawer.js';

const byId = (id) => document.getElementById(id);

// The status bar's message; `topic` names what it is about, so that what
// later goes right clears only its own error.
const status = byId('status');
let statusTopic = null;
function report(error, topic = 'other') {
  status.textContent = String(error.message ?? error);
  status.classList.add('error');
  statusTopic = topic;
}
function clearReport(topic) {
  if (statusTopic !== topic) return;
  status.textContent = '';
  status.classList.remove('error');
  statusTopic = null;
}

const panelView = new PanelView(byId('panel'));
const controls = new Controls({tokensBox: byId('tokens'), powerSwitch: byId('power'), powerNote: byId('power-note'),
                               presetsBox: byId('presets'), onError: report});
const inspector = new Inspector(byId('inspector'));
const feedStatus = new FeedStatus({statusBar: document.querySelector('.status'), tokensBox: byId('tokens'),
                                   powerNote: byId('power-note')});
const keyLog = new KeyLog(byId('key-log'));
const moduleList = new ModuleList(byId('modules'), report);
const recording = new Recording({recordButton: byId('record'), stopButton: byId('record-stop'),
                                 statusText: byId('record-status'), downloads: byId('record-downloads'),
                                 onError: report});
const playback = new Playback({fileInput: byId('timeline-file'), loadError: byId('timeline-error'),
                               playButton: byId('timeline-play'), seekSlider: byId('timeline-seek'),
                               timeText: byId('timeline-time'), fineSeek: byId('timeline-fine'),
                               speedSelect: byId('timeline-speed'), ejectButton: byId('timeline-eject'),
                               onError: (error) => report(error, 'timeline'), onLoaded: () => clearReport('timeline')});
const editMode = new EditMode({panelView, toggleButton: byId('edit-toggle'), bar: byId('edit-bar'),
                               tools: byId('edit-tools'), onError: report});
const screenView = new ScreenView({panelView, enterButton: byId('screen-enter'), bar: byId('screen-bar'),
                                   windowButtons: byId('screen-windows'), exitButton: byId('screen-exit'),
                                   onError: report});

let panel = null;
let latest = null;      // the newest frame received
let paintDue = false;   // something changed since the last paint
const overlayOptions = {};

// Paints, once per display refresh, whatever arrived since the last one.
const paintRate = {count: 0, since: performance.now()};
function paintLoop() {
  if (paintDue && panel) {
    paintDue = false;
    panelView.paint(latest, overlayOptions);
    inspector.show(latest);
    if (latest) {
      controls.followTimeline(latest.playback);
      controls.show(latest.tokens);
      feedStatus.show(latest.feed);
      keyLog.show(latest.key_events);
      moduleList.show(latest);
      recording.show(latest.recording);
      playback.show(latest.playback);
      const frameLabel = byId('frame');
      frameLabel.textContent = `frame ${latest.frame} · ${Number(latest.time).toFixed(2)} s`;
      frameLabel.dataset.frame = latest.frame;  // the frame on the canvases, for whoever drives the page
    }
    paintRate.count += 1;
  }
  const now = performance.now();
  if (now - paintRate.since >= 1000) {
    byId('paint-rate').textContent = `${Math.round((paintRate.count * 1000) / (now - paintRate.since))} paints/s`;
    paintRate.count = 0;
    paintRate.since = now;
  }
  requestAnimationFrame(paintLoop);
}

async function loadPanel() {
  const next = await getJson('/api/panel');
  await loadBitmaps(next.modules, reloadPanel, panel?.modules);
  panel = next;
  document.title = `${panel.panel} — gauge-bench`;
  byId('panel-name').textContent = panel.panel;
  panelView.build(panel);
  editMode.build(panel);
  screenView.build(panel);
  controls.build(panel);
  moduleList.build(panel);
  paintDue = true;
}

// A panel change while one is loading is loaded once that one is done.
let panelLoading = null;
let panelAgain = false;
function reloadPanel() {
  if (panelLoading) {
    panelAgain = true;
    return;
  }
  panelLoading = loadPanel().catch(report).finally(() => {
    panelLoading = null;
    if (panelAgain) {
      panelAgain = false;
      reloadPanel();
    }
  });
}

function buildOverlaySwitches() {
  byId('overlays').replaceChildren(...overlayKinds.map(({key, label, colour}) => {
    const box = Object.assign(document.createElement('input'), {type: 'checkbox'});
    box.dataset.overlay = key;
    box.addEventListener('change', () => {
      overlayOptions[key] = box.checked;
      paintDue = true;
    });
    const swatch = Object.assign(document.createElement('span'), {className: 'swatch'});
    swatch.style.background = colour;
    const name = document.createElement('label');
    name.append(box, swatch, label);
    return name;
  }));
}

function buildZoom() {
  for (const button of document.querySelectorAll('[data-zoom]')) {
    button.addEventListener('click', () => {
      const zoom = button.dataset.zoom === 'fit' ? 'fit' : Number(button.dataset.zoom);
      panelView.setZoom(zoom);
      for (const other of document.querySelectorAll('[data-zoom]')) other.classList.toggle('active', other === button);
    });
  }
  window.addEventListener('resize', () => (screenView.active ? screenView.layOut() : panelView.applyZoom()));
}

buildOverlaySwitches();
buildZoom();
followDrawer({drawer: byId('side-bar'), toggleButton: byId('drawer-toggle'), closeButton: byId('drawer-close')});
followPointer(panelView, byId('tooltip'), {
  onHover: (view) => {
    inspector.inspect(view);
    paintDue = true;
  },
  onError: report,
});
reloadPanel();
followEvents({
  onFrame: (state) => {
    latest = state;
    paintDue = true;
  },
  onPanel: reloadPanel,
  onConnection: (open) => {
    byId('connection').textContent = open ? 'live' : 'reconnecting…';
    byId('connection').classList.toggle('error', !open);
  },
});
requestAnimationFrame(paintLoop);
