// The page on phones and in background tabs: a tap on the picture is a key
// press that types nothing (as the keypad's Next), which goes on from a
// waiting screen and changes no command line; and while the tab is hidden,
// the game's timed pauses hold, so that no scene plays unseen.
'use strict';

(function () {
  // Without the page's script there is no game to tap.
  if (!window.Module) return;
  const page = window.Module.page;
  const canvas = document.getElementById('screen');
  canvas.addEventListener('pointerdown', (e) => {
    if (e.pointerType === 'mouse' && e.button !== 0) return;
    canvas.focus();
    if (page.waitingForKeys) page.key('Shift', 0, '', 0);
  });

  // A pause whose time has come while the tab is hidden ends once it shows.
  const held = [];
  page.whenShown = (done) => {
    if (document.visibilityState !== 'hidden') {
      done();
    } else {
      held.push(done);
    }
  };
  document.addEventListener('visibilitychange', () => {
    if (document.visibilityState === 'hidden') return;
    while (held.length) held.shift()();
  });
})();
