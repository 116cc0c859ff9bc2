// The overlay of the program's keys, as its --help lists them (the registry's helpKeys), and the
// page's own: a modal dialog that Esc or its button closes.
function dialogOf(state) {
  let dialog = document.getElementById('help-dialog');
  if (dialog) return dialog;
  dialog = document.createElement('dialog');
  dialog.id = 'help-dialog';
  dialog.setAttribute('aria-labelledby', 'help-title');
  const title = document.createElement('h2');
  title.id = 'help-title';
  title.textContent = `${state.program}: its keys`;
  const keys = document.createElement('pre');
  keys.textContent = state.info.helpKeys.join('\n');
  const page = document.createElement('p');
  page.textContent = 'Pause holds the program, Step takes it on to its next screen, Restart starts it again; ' +
    'the pace buttons slow it down to an eighth. Outside the screen F5 reloads the page and Ctrl-C copies ' +
    'what is selected.';
  const form = document.createElement('form');
  form.method = 'dialog';
  const close = document.createElement('button');
  close.textContent = 'Close';
  form.append(close);
  dialog.append(title, keys, page, form);
  document.body.append(dialog);
  return dialog;
}

export function showHelp(state) {
  const dialog = dialogOf(state);
  if (!dialog.open) dialog.showModal();
}

export const helpShown = () => Boolean(document.getElementById('help-dialog')?.open);
