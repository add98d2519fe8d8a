// What a finger can reach on the page: the controls shown, and how large each is.

// The smallest side a control may have on a touch screen, in CSS pixels.
export const smallestTouchTarget = 44;

// The controls on the page that are shown now, each with what the test
// calls it, whether its middle is covered by something else, whether it is
// inside the view once scrolled to, and the size of what a finger hits (a
// checkbox's label). All in the page at once: a round trip per control
// would take most of the test's time.
export async function shownControls(page, within) {
  return page.evaluate((within) => {
    const found = [];
    for (const node of document.querySelectorAll(`${within} :is(button, input, select, summary, a[href])`)) {
      if (!node.checkVisibility({visibilityProperty: true})) continue;
      node.scrollIntoView({block: 'nearest', inline: 'nearest'});
      const box = node.getBoundingClientRect();
      const hit = document.elementFromPoint(box.left + box.width / 2, box.top + box.height / 2);
      const target = (node.type === 'checkbox' && node.closest('label')) || node;
      const targetBox = target.getBoundingClientRect();
      found.push({
        name: `${node.tagName.toLowerCase()}${node.id ? '#' + node.id : ''}${node.type ? '[' + node.type + ']' : ''} ` +
              `"${(node.getAttribute('aria-label') ?? node.textContent).trim().slice(0, 30)}"`,
        covered: !(hit && (node.contains(hit) || target.contains(hit))),
        coveredBy: hit ? `${hit.tagName.toLowerCase()}.${hit.className}` : 'nothing',
        inView: box.left >= 0 && box.top >= 0 && box.right <= window.innerWidth + 0.5 &&
                box.bottom <= window.innerHeight + 0.5,
        size: Math.min(targetBox.width, targetBox.height),
      });
    }
    return found;
  }, within);
}
