// Where a box being moved or resized comes to rest: its edges and centre
// drawn to the window's edges and to the other gauges' edges and centres
// when they come within reach, else to the designer's grid. All in the
// panel file's units; `reach` is how near counts, in the same units.

// The lines a box may snap to in a window of `width` × `height`: its edges,
// and each other box's near edge, centre and far edge.
export function snapLines(width, height, others) {
  const xs = [0, width];
  const ys = [0, height];
  for (const box of others) {
    xs.push(box.x, box.x + box.width / 2, box.x + box.width);
    ys.push(box.y, box.y + box.height / 2, box.y + box.height);
  }
  return {xs, ys};
}

// The shift (from the candidates' positions) that puts the nearest candidate
// on the nearest line within `reach`, and that line; null when none is near.
function nearest(candidates, lines, reach) {
  let best = null;
  for (const candidate of candidates) {
    for (const line of lines) {
      const shift = line - candidate;
      if (Math.abs(shift) <= reach && (!best || Math.abs(shift) < Math.abs(best.shift))) best = {shift, line};
    }
  }
  return best;
}

function onGrid(value, grid) {
  return grid > 0 ? Math.round(value / grid) * grid - value : 0;
}

// A box moved as a whole: its left edge, centre and right edge (top, middle,
// bottom) try the lines; an axis that meets none goes to the grid by its
// near edge. Gives the shift to add and the guide lines met.
export function snapMove(box, lines, {reach, grid}) {
  const x = nearest([box.x, box.x + box.width / 2, box.x + box.width], lines.xs, reach);
  const y = nearest([box.y, box.y + box.height / 2, box.y + box.height], lines.ys, reach);
  return {
    dx: x ? x.shift : onGrid(box.x, grid),
    dy: y ? y.shift : onGrid(box.y, grid),
    guides: {xs: x ? [x.line] : [], ys: y ? [y.line] : []},
  };
}

// One edge being dragged (a resize): the edge itself tries the lines, else
// the grid. Gives the edge's new place and the guide met, if any.
export function snapEdge(edge, lines, {reach, grid}) {
  const hit = nearest([edge], lines, reach);
  if (hit) return {edge: hit.line, guide: hit.line};
  return {edge: edge + onGrid(edge, grid), guide: null};
}
