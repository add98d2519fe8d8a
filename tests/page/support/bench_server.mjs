// Starts the real `gauge-bench serve` on 127.0.0.1 at a free port for a
// test, and ends it. GAUGE_BENCH names the executable (set by CTest).

import {spawn} from 'node:child_process';
import {once} from 'node:events';
import {readFileSync, readdirSync} from 'node:fs';
import net from 'node:net';

export const benchExecutable = process.env.GAUGE_BENCH;

async function freePort() {
  const server = net.createServer();
  server.listen(0, '127.0.0.1');
  await once(server, 'listening');
  const {port} = server.address();
  server.close();
  await once(server, 'close');
  return port;
}

const startupMs = 60_000;

// `panel` a panel file or folder; `gauges` the folders its modules are in.
export async function startServer({panel, gauges = [], rate = 60}) {
  const port = await freePort();
  const args = ['serve', panel, ...gauges.flatMap((folder) => ['--gauges', folder]), '--host', '127.0.0.1',
                '--port', String(port), '--rate', String(rate)];
  const child = spawn(benchExecutable, args, {stdio: ['ignore', 'pipe', 'pipe']});
  let output = '';
  child.stdout.on('data', (chunk) => (output += chunk));
  child.stderr.on('data', (chunk) => (output += chunk));
  const exited = once(child, 'exit');
  const origin = `http://127.0.0.1:${port}`;

  const deadline = Date.now() + startupMs;
  for (;;) {
    if (child.exitCode !== null) throw new Error(`gauge-bench ${args.join(' ')} ended: ${output}`);
    try {
      const response = await fetch(`${origin}/api/panel`);
      if (response.ok) break;
    } catch {
      // not listening yet
    }
    if (Date.now() > deadline) {
      child.kill();
      throw new Error(`gauge-bench serve did not answer within ${startupMs / 1000} s: ${output}`);
    }
    await new Promise((resolve) => setTimeout(resolve, 100));
  }

  return {
    origin,
    pid: child.pid,
    output: () => output,
    async get(path) {
      const response = await fetch(origin + path);
      if (!response.ok) throw new Error(`GET ${path}: ${response.status} ${await response.text()}`);
      return response.json();
    },
    async post(path, body) {
      const response = await fetch(origin + path, {method: 'POST', body: JSON.stringify(body),
                                                   headers: {'Content-Type': 'application/json'}});
      if (!response.ok) throw new Error(`POST ${path}: ${response.status} ${await response.text()}`);
      return response.json();
    },
    async stop() {
      if (child.exitCode === null) {
        child.kill('SIGTERM');
        const timer = setTimeout(() => child.kill('SIGKILL'), 5000);
        await exited;
        clearTimeout(timer);
      }
    },
  };
}

// The processes started by process `pid`, with their command lines: the
// server's workers.
export function childProcesses(pid) {
  const children = [];
  for (const entry of readdirSync('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const stat = readFileSync(`/proc/${entry}/stat`, 'utf8');
      const parent = Number(stat.slice(stat.lastIndexOf(')') + 2).split(' ')[1]);
      if (parent !== pid) continue;
      const commandLine = readFileSync(`/proc/${entry}/cmdline`, 'utf8').split('\0').join(' ');
      children.push({pid: Number(entry), commandLine});
    } catch {
      // ended meanwhile
    }
  }
  return children;
}
