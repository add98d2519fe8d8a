// The bench's HTTP API as the page uses it. When the page was opened with
// ?token=..., the same token goes on every request, the event stream included:
// a server listening beyond loopback refuses anything without it.

const accessToken = new URLSearchParams(window.location.search).get('token');

// `path` (starting with "/") with the access token added when there is one.
export function apiUrl(path) {
  if (!accessToken) return path;
  const url = new URL(path, window.location.origin);
  url.searchParams.set('token', accessToken);
  return url.pathname + url.search;
}

// A refused request throws an Error that carries the answer's `status` and the
// server's own `reason` (its "error"), for callers that tell refusals apart.
async function readReply(response, what) {
  const body = await response.json().catch(() => ({}));
  if (!response.ok) {
    throw Object.assign(new Error(`${what}: ${response.status} ${body.error ?? response.statusText}`),
                        {status: response.status, reason: body.error ?? response.statusText});
  }
  return body;
}

export async function getJson(path) {
  return readReply(await fetch(apiUrl(path)), `GET ${path}`);
}

export async function postJson(path, body) {
  return sendJson('POST', path, body);
}

// `body` as JSON with any method (POST, PATCH, DELETE); none without a body.
export async function sendJson(method, path, body = undefined) {
  const response = await fetch(apiUrl(path), {
    method,
    headers: body === undefined ? {} : {'Content-Type': 'application/json'},
    body: body === undefined ? undefined : JSON.stringify(body),
  });
  return readReply(response, `${method} ${path}`);
}

// A text the server answers with (a diff), as it is.
export async function getText(path) {
  const response = await fetch(apiUrl(path), {cache: 'no-store'});
  if (!response.ok) {
    const body = await response.json().catch(() => ({}));
    throw Object.assign(new Error(`GET ${path}: ${response.status} ${body.error ?? response.statusText}`),
                        {status: response.status});
  }
  return response.text();
}

// Numbers the server could not write as JSON numbers come as "nan", "inf" and
// "-inf"; everything else is already a number (or null).
export function numberFrom(value) {
  if (value === 'nan') return NaN;
  if (value === 'inf') return Infinity;
  if (value === '-inf') return -Infinity;
  return value;
}

// The form the server reads: a finite number as it is, the others as text.
export function numberForServer(value) {
  if (Number.isNaN(value)) return 'nan';
  if (value === Infinity) return 'inf';
  if (value === -Infinity) return '-inf';
  return value;
}

// Follows the server's event stream: `onFrame(state)` for each frame, and
// `onPanel()` when the panel changed. EventSource reconnects by itself after
// a lost connection; `onConnection(open)` tells the page either way.
export function followEvents({onFrame, onPanel, onConnection}) {
  const events = new EventSource(apiUrl('/api/events'));
  events.addEventListener('frame', (message) => onFrame(JSON.parse(message.data)));
  events.addEventListener('panel', () => onPanel());
  events.addEventListener('open', () => onConnection(true));
  events.addEventListener('error', () => onConnection(false));
  return events;
}

// Sends `text` as it is (a timeline's CSV); `name` goes in the query for the server's messages.
export async function postText(path, text, contentType = 'text/csv') {
  const response = await fetch(apiUrl(path), {method: 'POST', headers: {'Content-Type': contentType}, body: text});
  return readReply(response, `POST ${path}`);
}

export async function deleteJson(path) {
  return sendJson('DELETE', path);
}
