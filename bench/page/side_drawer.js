// On a narrow screen (a tablet, or a desktop browser zoomed in) the side bar
// is a drawer over the panel's right edge, closed until asked for, so that
// the panel has the screen's whole width. The style sheet decides when the
// side bar is a drawer; this only opens and closes it.

export function followDrawer({drawer, toggleButton, closeButton}) {
  const setOpen = (open) => {
    drawer.classList.toggle('open', open);
    toggleButton.setAttribute('aria-expanded', String(open));
  };
  toggleButton.addEventListener('click', () => setOpen(!drawer.classList.contains('open')));
  closeButton.addEventListener('click', () => setOpen(false));
}
