// The page's painter against the bench's PNG renderer: every gauge of the
// aircraft panel, in several states, painted by the page at 100 % and drawn
// by `gauge-bench run ... --png` from the same token values, differ in at
// most a small share of pixels. Bitmaps, needles, drums and sprite layers
// come out the same to the pixel; text does not quite: the browser fits its
// glyphs' heights to the pixel grid, which pango does not, so the edges of
// the letters differ.

import assert from 'node:assert/strict';
import {execFile} from 'node:child_process';
import {mkdtempSync, readFileSync, rmSync} from 'node:fs';
import {tmpdir} from 'node:os';
import path from 'node:path';
import {after, before, describe, test} from 'node:test';
import {promisify} from 'node:util';

import {benchExecutable} from './support/bench_server.mjs';
import {canvasPixels, closeLivePanel, differingShare, openShippedLivePanel, pagePainted, pngPixels, until}
    from './support/live_page.mjs';
import {shippedModules} from './support/paths.mjs';

const run = promisify(execFile);

// A pixel differs when a channel (on black) differs by more than this...
const channelThreshold = 48;
// ...and at most this share of a gauge's pixels may differ: a gauge with
// text, whose letters' edges differ, or one without.
const tolerance = {text: 0.05, pictures: 0.0005};
// Frames both sides run in the state before they are compared: enough for the
// annunciator's debounced lights.
const settleFrames = 60;

// Each state: what the server is told, in its own words.
const states = [
  {name: 'cold and dark', apply: (server) => server.post('/api/preset', {preset: 'cold_and_dark'})},
  {name: 'cruise', apply: (server) => server.post('/api/preset', {preset: 'cruise'})},
  {name: 'every warning on', apply: (server) => server.post('/api/preset', {preset: 'every_warning'})},
  {name: 'every reading at three quarters, banked and climbing', apply: async (server, panel) => {
    const tokens = {};
    for (const token of panel.catalogue) {
      if (token.kind === 'continuous') tokens[token.hex] = token.min + 0.75 * (token.max - token.min);
    }
    tokens['0x301'] = 1;
    await server.post('/api/tokens', tokens);
  }},
];

describe('the page paints every gauge as the PNG renderer draws it', () => {
  let server;
  let browser;
  let page;
  let panel;
  let scratch;

  before(async () => {
    ({server, browser, page, panel} = await openShippedLivePanel());
    scratch = mkdtempSync(path.join(tmpdir(), 'gauge-page-png-'));
  });
  after(async () => {
    await closeLivePanel({server, browser});
    if (scratch) rmSync(scratch, {recursive: true, force: true});
  });

  for (const state of states) {
    test(state.name, async (t) => {
      await state.apply(server, panel);
      const start = (await server.get('/api/state')).frame;
      const settled = await until('the gauges to settle', async () => {
        const current = await server.get('/api/state');
        return current.frame >= start + settleFrames ? current : null;
      });
      await pagePainted(page, server, settled.frame);

      const failures = [];
      const shown = new Set();
      for (const place of panel.places) {
        const module = panel.modules.find((candidate) => candidate.name === place.module);
        if (!module || shown.has(module.name)) continue;
        shown.add(module.name);
        const sets = module.tokens.flatMap(({hex}) => ['--set', `${hex}=${settled.tokens[hex] ?? 0}`]);
        const png = path.join(scratch, `${module.name}.png`);
        await run(benchExecutable, ['run', path.join(shippedModules, `${module.name}.gau`), ...sets,
                                    '--frames', String(settleFrames), '--png', png]);
        const share = differingShare(await canvasPixels(page, place.id), await pngPixels(page, readFileSync(png)),
                                     channelThreshold);
        const allowed = module.elements.some((element) => element.kind === 'string') ? tolerance.text :
            tolerance.pictures;
        t.diagnostic(`${module.name}: ${(share * 100).toFixed(3)} % of pixels differ (${allowed * 100} % allowed)`);
        if (share > allowed) failures.push(`${module.name}: ${(share * 100).toFixed(3)} % > ${allowed * 100} %`);
      }
      assert.deepEqual(failures, [], `pixels differing by more than ${channelThreshold} in a channel`);
    });
  }
});
