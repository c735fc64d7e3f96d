// The flashing warning, over the screen (and said, as an alert) until the
// player has taken it in: the final stage flashes, and the "Reduce flashing"
// switch calms it. Only OK, or the switch turned on, puts it away for good;
// a reload before that shows it again.
'use strict';

(function () {
  const warning = document.getElementById('flashing-warning');
  const calm = document.getElementById('calm');
  const key = 'voldram.flashingWarned';
  const given = () => {
    try { return localStorage.getItem(key) === '1'; } catch (e) { return false; }
  };
  if (given() || calm.checked) return;
  warning.hidden = false;
  const dismiss = () => {
    warning.hidden = true;
    try { localStorage.setItem(key, '1'); } catch (e) { /* private mode: shown again */ }
  };
  document.getElementById('flashing-ok').addEventListener('click', () => {
    dismiss();
    // The warning's button is gone: the keyboard goes back to the game.
    document.getElementById('screen').focus();
  });
  calm.addEventListener('change', () => { if (calm.checked) dismiss(); });
})();
