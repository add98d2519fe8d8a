// Debian's Chromium, headless, driven by playwright-core, with a profile of
// its own that is removed afterwards. Nothing is downloaded.

import {mkdtempSync, rmSync} from 'node:fs';
import {tmpdir} from 'node:os';
import path from 'node:path';
import {chromium} from 'playwright-core';

export const chromiumExecutable = process.env.CHROMIUM ?? '/usr/bin/chromium';

const chromiumArgs = ['--headless', '--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run',
                      '--disable-background-networking', '--disable-component-update', '--disable-sync'];

// How long a wait may last before the test fails: every wait of the
// browser's pages (their default) and the tests' own. A passing test never waits this out; it is long because a
// loaded two-core machine, with whole panels flying in other tests, may take
// half a minute to load the page.
export const patienceMs = 120_000;

// `touch`: a tablet as Playwright emulates one (a touch screen, a mobile
// viewport); `scale`: device pixels per CSS pixel (2: a desktop browser at 200 %).
export async function openBrowser({width = 1800, height = 1100, touch = false, scale = 1} = {}) {
  const profile = mkdtempSync(path.join(tmpdir(), 'gauge-page-profile-'));
  const context = await chromium.launchPersistentContext(profile, {
    executablePath: chromiumExecutable,
    headless: true,
    args: chromiumArgs,
    viewport: {width, height},
    deviceScaleFactor: scale,
    hasTouch: touch,
    isMobile: touch,
  });
  context.setDefaultTimeout(patienceMs);
  context.setDefaultNavigationTimeout(patienceMs);
  return {
    context,
    async newPage() {
      const page = await context.newPage();
      const problems = [];
      page.on('pageerror', (error) => problems.push(String(error)));
      page.problems = problems;
      return page;
    },
    async close() {
      await context.close();
      rmSync(profile, {recursive: true, force: true});
    },
  };
}
