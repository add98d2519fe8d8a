// Starts the real `gauge-bench serve` on 127.0.0.1 at a free port for a
// test, and ends it. GAUGE_BENCH names the executable (set by CTest).

import {spawn} from 'node:child_process';
import {once} from 'node:events';
import {readFileSync, readdirSync} from 'node:fs';

export const benchExecutable = process.env.GAUGE_BENCH;

import {patienceMs} from './browser.mjs';

// Servers still running when the test process ends, however it ends short of
// a kill: each is killed with its workers (a server is the leader of a
// process group that holds them).
const running = new Set();
const killGroup = (child) => {
  try {
    process.kill(-child.pid, 'SIGKILL');
  } catch {
    // already gone
  }
};
process.on('exit', () => {
  for (const child of running) killGroup(child);
});

// `panel` a panel file or folder; `gauges` the folders its modules are in;
// `requireToken` asks for the access token on loopback too. The server picks
// a free port and says its address, with the token when it wants one. The
// tests' servers run at 20 frames a second unless they ask for more: the
// tests wait for frames, not for times, and a whole panel flown at 60 frames a
// second (and painted as often) keeps both cores busy while other tests wait.
// Their frames wait for every module (a loaded machine may take longer than a
// frame for one), so that what a test sets is in the next frame, unless the
// test gives `frameDeadline` in ms.
// `feed`: a UDP feed on a free port (its address in /api/feed).
export async function startServer({panel, gauges = [], rate = 20, frameDeadline = 3600000, requireToken = false,
                                   feed = false}) {
  const args = ['serve', panel, ...gauges.flatMap((folder) => ['--gauges', folder]), '--host', '127.0.0.1',
                '--port', '0', '--rate', String(rate), '--frame-deadline', String(frameDeadline),
                ...(requireToken ? ['--require-token'] : []), ...(feed ? ['--feed', 'udp:0'] : [])];
  const child = spawn(benchExecutable, args, {stdio: ['ignore', 'pipe', 'pipe'], detached: true});
  let output = '';
  child.stdout.on('data', (chunk) => (output += chunk));
  child.stderr.on('data', (chunk) => (output += chunk));
  const exited = once(child, 'exit');
  running.add(child);
  child.on('exit', () => running.delete(child));

  // The address comes once the panel's first frame has run, however long that takes.
  const deadline = Date.now() + patienceMs;
  let address = null;
  while (!(address = /gauge-bench: serving .* at (http:\/\/\S+)/.exec(output))) {
    if (child.exitCode !== null) throw new Error(`gauge-bench ${args.join(' ')} ended: ${output}`);
    if (Date.now() > deadline) {
      killGroup(child);
      throw new Error(`gauge-bench serve said no address within ${patienceMs / 1000} s: ${output}`);
    }
    await new Promise((resolve) => setTimeout(resolve, 50));
  }
  const url = new URL(address[1]);
  const token = url.searchParams.get('token');
  const withToken = (path) => (token ? `${path}${path.includes('?') ? '&' : '?'}token=${token}` : path);

  return {
    origin: url.origin,
    url: url.href,  // the page's address, with the token when one is required
    pid: child.pid,
    output: () => output,
    async get(path) {
      const response = await fetch(url.origin + withToken(path));
      if (!response.ok) throw new Error(`GET ${path}: ${response.status} ${await response.text()}`);
      return response.json();
    },
    async post(path, body) {
      const response = await fetch(url.origin + withToken(path), {
        method: 'POST', body: JSON.stringify(body), headers: {'Content-Type': 'application/json'}});
      if (!response.ok) throw new Error(`POST ${path}: ${response.status} ${await response.text()}`);
      return response.json();
    },
    // Asks the server to stop; one that has not within the patience is killed with its workers.
    async stop() {
      if (child.exitCode === null) {
        child.kill('SIGTERM');
        const timer = setTimeout(() => killGroup(child), patienceMs);
        await exited;
        clearTimeout(timer);
      }
      killGroup(child);  // a worker the server left behind
    },
  };
}

// The processes started by process `pid`, with their names and command
// lines: the server's workers, and the launcher that forks them.
export function childProcesses(pid) {
  const children = [];
  for (const entry of readdirSync('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const stat = readFileSync(`/proc/${entry}/stat`, 'utf8');
      const parent = Number(stat.slice(stat.lastIndexOf(')') + 2).split(' ')[1]);
      if (parent !== pid) continue;
      const commandLine = readFileSync(`/proc/${entry}/cmdline`, 'utf8').split('\0').join(' ');
      // The process's own name: a module's worker is "gauge-worker", whatever its command line.
      const name = stat.slice(stat.indexOf('(') + 1, stat.lastIndexOf(')'));
      children.push({pid: Number(entry), name, commandLine});
    } catch {
      // ended meanwhile
    }
  }
  return children;
}
