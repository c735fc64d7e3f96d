// The page's end message: how the game ended (won, lost, broken off, or
// stopped by an error, with the line that names the file), or how the
// recording watched ended, and the buttons that go on from there: "Play
// again" (or "Play a new game" after a recording: the player's own game,
// never the recording again) and "Watch again". They take no key that was
// typed for the game: a key still held as the game ends, and its repeats,
// do not press them.
'use strict';

window.voldramEnd = (function () {
  const texts = {
    won: 'You won: the enemy\u2019s fortress has fallen.',
    lost: 'You lost: one of your units fell.',
    'broken-off': 'The game was broken off.',
    error: 'The game stopped on an error.',
    watched: 'The recording has ended.',
    link: 'This link is cut short or was changed: it cannot be played. Ask for the link again.',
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
  const watchAgain = document.getElementById('watch-again');
  // A click from the keyboard has no pointer's count of clicks.
  const pressed = (e) => !ended || e.detail !== 0 || fresh;
  again.addEventListener('click', (e) => {
    if (!pressed(e)) return;
    // After a recording, a game of one's own: the page without the recording
    // (but a page that failed to load tries the same again).
    const failed = window.Module && window.Module.page && window.Module.page.failed;
    if (location.hash && !failed) location.assign(location.pathname + location.search);
    else location.reload();
  });
  watchAgain.addEventListener('click', (e) => {
    if (pressed(e) && window.voldramWatchAgain) window.voldramWatchAgain();
  });

  return {
    // Shows the end; `how` is the game's word for it, `line` the reason.
    show(how, line) {
      ended = true;
      stale = new Set(held);
      document.getElementById('loading').hidden = true;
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
      // A recording watched to its end may be watched again.
      const watching = location.hash.startsWith('#recording');
      watchAgain.hidden = !watching || how === 'link' || how === 'recording';
      if (watching) again.textContent = 'Play a new game';
      document.getElementById('message').classList.add('shown');
      again.focus();
    },
    // The recording watched to its end taken over: the game goes on.
    hide() {
      ended = false;
      document.getElementById('message').classList.remove('shown');
    },
    // A press from a pad: as fresh as a key's.
    padPressed() { fresh = true; },
  };
})();
