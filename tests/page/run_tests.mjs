// Runs the page's browser tests with node's test runner, or skips them (exit
// status 77) with a message saying what is missing: the shipped modules in
// dist/, Chromium, or the npm packages scripts/install-deps installs.

import {spawnSync} from 'node:child_process';
import {existsSync, readdirSync} from 'node:fs';
import path from 'node:path';
import {fileURLToPath} from 'node:url';

const here = path.dirname(fileURLToPath(import.meta.url));
const skipStatus = 77;

function skip(reason) {
  console.log(`page tests skipped: ${reason}`);
  process.exit(skipStatus);
}

const modules = process.env.GAUGE_SHIPPED_MODULES;
if (!modules || !existsSync(modules) || !readdirSync(modules).some((name) => name.endsWith('.gau'))) {
  skip(`no shipped modules in ${modules} (scripts/build puts them there)`);
}
const chromium = process.env.CHROMIUM ?? '/usr/bin/chromium';
if (!existsSync(chromium)) skip(`no Chromium at ${chromium} (scripts/install-deps installs it)`);
if (!existsSync(path.join(here, 'node_modules', 'playwright-core'))) {
  skip(`no playwright-core in ${here}/node_modules (scripts/install-deps runs npm ci there)`);
}

const files = process.argv.slice(2);
const tests = files.length ? files : readdirSync(here).filter((name) => name.endsWith('.test.mjs'));
// Forced to exit once the tests and their hooks are done: a browser that crashed
// may leave a handle open, which would otherwise hold a failed run until its timeout.
const result = spawnSync(process.execPath, ['--test', '--test-concurrency=1', '--test-force-exit', ...tests],
                         {cwd: here, stdio: 'inherit'});
process.exit(result.status ?? 1);
