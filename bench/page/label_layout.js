// Where the labels of points go so that none covers another: the labels of
// one set's points on one pixel become one label ("0 / 9999": a dial's two
// ends on one mark), and each label takes the first free place around its
// point, beside it at the upper right first, then the other corners, then
// further out.

const samePointDistance = 1;
const farthestRing = 64;

function overlaps(a, b) {
  return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

// `points`: [{x, y, text, set}] (`set`: whose point it is; points of
// different sets are labelled apart); `measure(text)` the text's width; `height` a
// line's height and `gap` the room between a point and its label, in the
// same units. Returns [{text, x, y, width, height}], boxes by their top-left
// corner, in the order of the points' first appearance.
export function layOutLabels(points, measure, {height, gap}) {
  const merged = [];
  for (const point of points) {
    const same = merged.find((other) => other.set === point.set &&
                                        Math.hypot(other.x - point.x, other.y - point.y) <= samePointDistance);
    if (same) same.texts.push(point.text);
    else merged.push({x: point.x, y: point.y, set: point.set, texts: [point.text]});
  }
  const placed = [];
  for (const {x, y, texts} of merged) {
    const text = texts.join(' / ');
    const width = measure(text);
    let box = null;
    for (let ring = 0; !box && ring <= farthestRing; ++ring) {
      const out = gap + ring * height;
      const candidates = [
        {x: x + gap, y: y - out - height},   // upper right
        {x: x + gap, y: y + out},            // lower right
        {x: x - gap - width, y: y - out - height},
        {x: x - gap - width, y: y + out},
      ].map((corner) => ({...corner, width, height}));
      box = candidates.find((candidate) => !placed.some((other) => overlaps(candidate, other))) ?? null;
    }
    placed.push({text, ...(box ?? {x: x + gap, y: y - gap - height, width, height})});
  }
  return placed;
}
