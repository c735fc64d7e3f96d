// The first visit's flashing warning, over the bar: the final stage
// flashes, and the "Reduce flashing" switch calms it. Once dismissed, or
// once the switch is on, the browser remembers it was given.
'use strict';

(function () {
  const warning = document.getElementById('flashing-warning');
  const calm = document.getElementById('calm');
  const key = 'voldram.flashingWarned';
  const given = () => {
    try { return localStorage.getItem(key) === '1'; } catch (e) { return false; }
  };
  const remember = () => {
    try { localStorage.setItem(key, '1'); } catch (e) { /* private mode: shown again */ }
  };
  if (given() || calm.checked) return;
  warning.hidden = false;
  remember();
  const hide = () => { warning.hidden = true; };
  document.getElementById('flashing-ok').addEventListener('click', () => {
    hide();
    document.getElementById('screen').focus();
  });
  calm.addEventListener('change', hide);
})();
