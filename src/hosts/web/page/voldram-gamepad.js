// The page's gamepads, through the browser's Gamepad API: each animation
// frame while a pad is connected, the buttons and the left stick that
// changed go to the game's pad mapping (voldram_pad_button, _axis, _gone),
// the same as the window's, while the game's screen has the focus. The
// shoulder buttons move the focus through the page's controls and the
// game's screen, as Tab does, and A presses the control chosen: the end
// message, the flashing warning and the viewer are a pad's too. While a pad
// plays, the touch keypad makes way; a touch brings it back.
'use strict';

(function () {
  if (!navigator.getGamepads) return;
  const hint = document.getElementById('pad-hint');
  const canvas = document.getElementById('screen');
  const seen = new Map();  // pad index → { buttons: [pressed...], toGame: [...], stick }
  let polling = false;
  let keypadHidden = false;
  // The standard layout's buttons the page keeps for its controls.
  const padA = 0;
  const previousControl = 4;
  const nextControl = 5;

  function game() {
    const m = window.Module;
    return m && m.page && !m.page.ended && typeof m._voldram_pad_button === 'function' ? m : null;
  }
  const onScreen = () => document.activeElement === canvas || document.activeElement === document.body;

  // A pad in use: the keypad makes way. Presses sent: the waits that watch
  // for keys end, and the screen is drawn.
  function sent(m, count) {
    if (document.body.classList.contains('keypad')) {
      document.body.classList.remove('keypad');
      keypadHidden = true;
    }
    if (count <= 0) return;
    if (m.page.wake) m.page.wake();
    m.page.redraw();
  }

  // The next or the previous of the page's controls, found as they are now.
  function move(step) {
    const page = window.Module && window.Module.page;
    const controls = page ? page.controls() : [];
    if (!controls.length) return;
    const at = controls.indexOf(document.activeElement);
    const to = at < 0 ? (step > 0 ? 0 : controls.length - 1) : (at + step + controls.length) % controls.length;
    controls[to].focus();
  }
  // A presses the control chosen, as Enter does.
  function press() {
    if (window.voldramEnd) window.voldramEnd.padPressed();
    if (window.Module && window.Module.page) window.Module.page.press(document.activeElement);
  }

  function poll() {
    const pads = Array.from(navigator.getGamepads() || []).filter((p) => p && p.connected);
    const m = game();
    for (const pad of pads) {
      const standard = pad.mapping === 'standard' ? 1 : 0;
      // A browser shows a pad once one of its buttons is pressed: that
      // button counts, as a press from a pad at rest.
      let before = seen.get(pad.index);
      if (!before) {
        before = { buttons: pad.buttons.map(() => false), toGame: pad.buttons.map(() => false), stick: 0 };
        seen.set(pad.index, before);
      }
      pad.buttons.forEach((b, i) => {
        if (b.pressed === before.buttons[i]) return;
        before.buttons[i] = b.pressed;
        if (standard && (i === previousControl || i === nextControl)) {
          if (b.pressed) move(i === nextControl ? 1 : -1);
        } else if (m && (b.pressed ? onScreen() : before.toGame[i])) {
          // A button's letting go goes where its press went.
          before.toGame[i] = b.pressed;
          sent(m, m._voldram_pad_button(pad.index, i, standard, b.pressed ? 1 : 0));
        } else if (i === padA && b.pressed && !onScreen()) {
          press();
        }
      });
      const stick = Math.round(Math.max(-1, Math.min(1, pad.axes[1] || 0)) * 32767);
      if (stick !== before.stick) {
        before.stick = stick;
        if (m && onScreen()) sent(m, m._voldram_pad_axis(pad.index, 1, stick));
      }
    }
    for (const index of Array.from(seen.keys())) {
      if (pads.some((p) => p.index === index)) continue;
      seen.delete(index);
      if (m) m._voldram_pad_gone(index);
    }
    polling = pads.length > 0;
    if (hint) hint.hidden = !polling;
    if (polling) requestAnimationFrame(poll);
  }

  function start() {
    if (polling) return;
    polling = true;
    requestAnimationFrame(poll);
  }
  window.addEventListener('gamepadconnected', start);
  // A pad gone is seen by the next poll; one may still be left to poll.
  window.addEventListener('gamepaddisconnected', start);

  window.addEventListener('pointerdown', (e) => {
    if (e.pointerType !== 'touch' || !keypadHidden) return;
    keypadHidden = false;
    document.body.classList.add('keypad');
  }, true);
})();
