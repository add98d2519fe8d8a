// Where a gauge added from the palette goes, in the panel file's units: at
// the size the window's gauges have (its own aspect kept), not the module's
// art size, and where it covers none of them when the window has room.

// A gauge that covers most of its window is its background (a display's
// bezel, a full-window picture): not a neighbour to size by or keep clear of.
const backgroundShare = 0.9;

function median(values) {
  const sorted = [...values].sort((a, b) => a - b);
  const middle = Math.floor(sorted.length / 2);
  return sorted.length % 2 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
}

function overlaps(a, b) {
  return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

// The box for a gauge whose art is `size` ({width, height}) in a window of
// `window` ({width, height}) holding `others` (their boxes): as large as
// the typical neighbour's (the median width and height) allows with its
// aspect, never larger than the window; at the free spot nearest the
// window's middle, on a `step`-unit grid or against an edge, else in the middle.
export function placeForNew(size, window, others, step = 10) {
  const neighbours = others.filter((box) => box.width * box.height < backgroundShare * window.width * window.height);
  const typical = neighbours.length ? {width: median(neighbours.map((box) => box.width)),
                                       height: median(neighbours.map((box) => box.height))} : size;
  const scale = Math.min(typical.width / size.width, typical.height / size.height,
                         window.width / size.width, window.height / size.height);
  const width = Math.max(1, Math.round(size.width * scale));
  const height = Math.max(1, Math.round(size.height * scale));
  const middle = {x: Math.max(0, Math.round((window.width - width) / 2)),
                  y: Math.max(0, Math.round((window.height - height) / 2))};
  // Where a free spot may start: on the grid, or against an edge of the window or of a neighbour.
  const starts = (extent, size, sides) => {
    const found = new Set();
    for (let at = 0; at + size <= extent; at += step) found.add(at);
    for (const at of [extent - size, ...sides.flatMap(([near, far]) => [far, near - size])]) {
      if (at >= 0 && at + size <= extent) found.add(at);
    }
    return [...found];
  };
  const xs = starts(window.width, width, neighbours.map((box) => [box.x, box.x + box.width]));
  const ys = starts(window.height, height, neighbours.map((box) => [box.y, box.y + box.height]));
  let best = null;
  for (const y of ys) {
    for (const x of xs) {
      const box = {x, y, width, height};
      if (neighbours.some((other) => overlaps(box, other))) continue;
      const distance = Math.hypot(x - middle.x, y - middle.y);
      if (!best || distance < best.distance) best = {box, distance};
    }
  }
  return best ? best.box : {...middle, width, height};
}
