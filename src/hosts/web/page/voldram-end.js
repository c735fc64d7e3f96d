// The page's end message: how the game ended (won, lost, broken off, or
// stopped by an error, with the line that names the file), and "Play again",
// which takes no key that was typed for the game: a key still held as the
// game ends, and its repeats, do not press it.
'use strict';

window.voldramEnd = (function () {
  const texts = {
    won: 'You won: the enemy\u2019s fortress has fallen.',
    lost: 'You lost: one of your units fell.',
    'broken-off': 'The game was broken off.',
    error: 'The game stopped on an error.',
  };
  const held = new Set();  // keys down now, by code
  let stale = new Set();   // keys that were down as the game ended
  let ended = false;
  let fresh = false;       // a key has been pressed since the end

  window.addEventListener('keydown', (e) => {
    if (ended) {
      if (e.repeat || stale.has(e.code)) {
        e.preventDefault();
        e.stopImmediatePropagation();
      } else {
        fresh = true;
      }
    }
    held.add(e.code);
  }, true);
  window.addEventListener('keyup', (e) => {
    held.delete(e.code);
    // Space presses a button as it comes up.
    if (ended && stale.delete(e.code)) e.preventDefault();
  }, true);

  const again = document.getElementById('again');
  again.addEventListener('click', (e) => {
    // A click from the keyboard has no pointer's count of clicks.
    if (ended && e.detail === 0 && !fresh) return;
    location.reload();
  });

  return {
    // Shows the end; `how` is the game's word for it, `line` the reason.
    show(how, line) {
      ended = true;
      stale = new Set(held);
      const detail = document.getElementById('message-detail');
      if (how === 'recording') {
        // The recording's own line says what it stopped on.
        document.getElementById('message-text').textContent =
          'The recording cannot be played: ' + line;
        line = '';
      } else {
        document.getElementById('message-text').textContent = texts[how] || texts.error;
      }
      detail.textContent = line;
      detail.hidden = !line;
      document.getElementById('message').classList.add('shown');
      again.focus();
    },
  };
})();
