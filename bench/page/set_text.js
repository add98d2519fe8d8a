// Writing a node's text costs the page a layout even when the text is the
// same, and most of what the page shows stays the same from frame to frame.

// Writes `text` into `node` only when it differs from what the node shows.
export function setText(node, text) {
  if (node.textContent !== text) node.textContent = text;
}
