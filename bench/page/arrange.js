// Aligning and distributing the selected gauges, in the panel file's units:
// each gives the new corners, {id: {x, y}}, of the boxes it moves.

const alignments = {
  left: (box, bounds) => ({x: bounds.x}),
  centre: (box, bounds) => ({x: Math.round(bounds.x + (bounds.width - box.width) / 2)}),
  right: (box, bounds) => ({x: bounds.x + bounds.width - box.width}),
  top: (box, bounds) => ({y: bounds.y}),
  middle: (box, bounds) => ({y: Math.round(bounds.y + (bounds.height - box.height) / 2)}),
  bottom: (box, bounds) => ({y: bounds.y + bounds.height - box.height}),
};
export const alignmentNames = Object.keys(alignments);

// The box around all of `boxes`.
export function boundsOf(boxes) {
  const x = Math.min(...boxes.map((box) => box.x));
  const y = Math.min(...boxes.map((box) => box.y));
  const right = Math.max(...boxes.map((box) => box.x + box.width));
  const bottom = Math.max(...boxes.map((box) => box.y + box.height));
  return {x, y, width: right - x, height: bottom - y};
}

// `boxes`: [{id, x, y, width, height}]; each lined up on the edge or centre
// of the box around them all.
export function align(boxes, how) {
  const bounds = boundsOf(boxes);
  return Object.fromEntries(boxes.map((box) => [box.id, {x: box.x, y: box.y, ...alignments[how](box, bounds)}]));
}

// Equal gaps between neighbours along `axis` ("x" or "y"), the first and the
// last staying where they are.
export function distribute(boxes, axis) {
  const size = axis === 'x' ? 'width' : 'height';
  const sorted = [...boxes].sort((a, b) => a[axis] - b[axis]);
  const first = sorted[0];
  const last = sorted[sorted.length - 1];
  const taken = sorted.reduce((sum, box) => sum + box[size], 0);
  const gap = (last[axis] + last[size] - first[axis] - taken) / (sorted.length - 1);
  let next = first[axis];
  const moved = {};
  for (const box of sorted) {
    moved[box.id] = {x: box.x, y: box.y, [axis]: Math.round(next)};
    next += box[size] + gap;
  }
  return moved;
}
