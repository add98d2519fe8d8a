// Debian's Chromium, headless, driven by playwright-core, with a profile of
// its own that is removed afterwards. Nothing is downloaded.

import {mkdtempSync, rmSync} from 'node:fs';
import {tmpdir} from 'node:os';
import path from 'node:path';
import {chromium} from 'playwright-core';

export const chromiumExecutable = process.env.CHROMIUM ?? '/usr/bin/chromium';

const chromiumArgs = ['--headless', '--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run',
                      '--disable-background-networking', '--disable-component-update', '--disable-sync'];

export async function openBrowser({width = 1800, height = 1100} = {}) {
  const profile = mkdtempSync(path.join(tmpdir(), 'gauge-page-profile-'));
  const context = await chromium.launchPersistentContext(profile, {
    executablePath: chromiumExecutable,
    headless: true,
    args: chromiumArgs,
    viewport: {width, height},
  });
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
