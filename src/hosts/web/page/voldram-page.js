// The page around the game: the canvas and its scaling, the keyboard and the
// touch keypad, the "reduce flashing" switch, the beep, the loading and its
// failures, the pictures fetched into the game's file system as the game
// asks for them, the screen in words, the question before leaving a game,
// and the end of the program. The game's host (web_host.cpp) calls
// Module.page.
'use strict';

(function () {
  // The game's 320×200 pixels land in `screen`; the canvas on the page shows
  // them at its own size in device pixels, through an integer prescale
  // (`scaled`, each pixel a whole block) that a smooth scaling only ever
  // shrinks: sharp edges, and every pixel as wide as its neighbours.
  const canvas = document.getElementById('screen');
  const context = canvas.getContext('2d', { alpha: false });
  const screen = document.createElement('canvas');
  screen.width = 320;
  screen.height = 200;
  const screenContext = screen.getContext('2d', { alpha: false });
  const scaled = document.createElement('canvas');
  let scaledContext = null;
  let framed = false;  // something has been drawn into `screen`

  function present() {
    const kx = Math.max(1, Math.ceil(canvas.width / 320));
    const ky = Math.max(1, Math.ceil(canvas.height / 200));
    if (!scaledContext || scaled.width !== 320 * kx || scaled.height !== 200 * ky) {
      scaled.width = 320 * kx;
      scaled.height = 200 * ky;
      scaledContext = scaled.getContext('2d', { alpha: false });
    }
    scaledContext.imageSmoothingEnabled = false;
    scaledContext.drawImage(screen, 0, 0, scaled.width, scaled.height);
    context.imageSmoothingEnabled = true;
    context.imageSmoothingQuality = 'low';
    context.drawImage(scaled, 0, 0, canvas.width, canvas.height);
  }
  const stage = document.getElementById('stage');
  const game = document.getElementById('game');
  const status = document.getElementById('status');
  const calmSwitch = document.getElementById('calm');
  const calmKey = 'voldram.calm';

  function stored(key) {
    try { return localStorage.getItem(key); } catch (e) { return null; }
  }
  function store(key, value) {
    try { localStorage.setItem(key, value); } catch (e) { /* private mode: not remembered */ }
  }
  calmSwitch.checked = stored(calmKey) === '1';

  // The 320×200 screen at 4:3, as large as the stage allows, centred on black.
  function fit() {
    const w = stage.clientWidth;
    const h = stage.clientHeight;
    const width = Math.max(1, Math.floor(Math.min(w, (h * 4) / 3)));
    const height = Math.floor((width * 3) / 4);
    canvas.style.width = width + 'px';
    canvas.style.height = height + 'px';
    const ratio = window.devicePixelRatio || 1;
    canvas.width = Math.round(width * ratio);
    canvas.height = Math.round(height * ratio);
    // A new size clears the canvas: the last frame again, if there is one.
    if (framed) present();
  }
  new ResizeObserver(fit).observe(stage);
  window.addEventListener('resize', fit);  // a zoom changes the device pixels alone
  fit();

  const loading = document.getElementById('loading');
  const loadingText = document.getElementById('loading-text');
  const loadingBar = document.getElementById('loading-bar');
  const narration = document.getElementById('narration');
  const keptLines = 40;

  const page = {
    screen,
    running: false,  // the game's code has loaded and started
    failed: false,   // the page could not start the game
    shown: false,
    ended: false,
    over: false,     // a recording watched has run out; its message shows
    note: '',        // the bar's line as the game shows
    endStatus: null,
    ending: null,
    reports: [],
    // The game's waits: how many began, whether one for keys runs now, and
    // the last one whose screen has been drawn.
    waits: 0,
    waitingForKeys: false,
    waitLimited: false,
    drawnWait: -1,
    frames: 0,
    filesArrived: false,
    firstFrameAt: null,
    firstWaitDrawnAt: null,
    wake: null,
    scheduled: false,
    audio: null,

    wait(ms, keys) {
      this.waits += 1;
      this.waitingForKeys = keys;
      this.waitLimited = ms >= 0;
      this.redraw();
      return new Promise((resolve) => {
        let timer = null;
        let over = false;
        const done = () => {
          if (over) return;  // a key came first, or the time did
          over = true;
          if (timer !== null) clearTimeout(timer);
          this.wake = null;
          this.waitingForKeys = false;
          if (keys) this.movedOn();
          resolve();
        };
        if (keys) this.wake = done;
        // A hidden tab holds the time out (voldram-touch.js): no scene plays unseen.
        const timedOut = () => {
          timer = null;
          if (this.whenShown) this.whenShown(done); else done();
        };
        if (ms >= 0) timer = setTimeout(timedOut, Math.ceil(ms));
      });
    },

    // Draws at the next animation frame, once, if the screen changed.
    redraw() {
      if (this.scheduled) return;
      this.scheduled = true;
      requestAnimationFrame(() => {
        this.scheduled = false;
        this.draw();
      });
    },

    draw() {
      if (!this.running) return;
      if (!this.ended && !this.over) this.narrate();
      if (!this.shown) return;
      const pixels = Module._voldram_frame();
      if (pixels) {
        const bytes = new Uint8ClampedArray(Module.HEAPU8.buffer, pixels, 320 * 200 * 4);
        screenContext.putImageData(new ImageData(bytes, 320, 200), 0, 0);
        framed = true;
        present();
        this.frames += 1;
        // The first frame that shows the game's pictures, not the black of
        // the screen before the first has arrived.
        if (this.firstFrameAt === null && this.filesArrived) {
          this.firstFrameAt = performance.now();
          showTabIcon();
        }
      }
      if (this.waits > 0) loading.hidden = true;
      if (this.waitingForKeys && this.drawnWait !== this.waits) {
        this.drawnWait = this.waits;
        if (this.firstWaitDrawnAt === null) this.firstWaitDrawnAt = performance.now();
      }
    },

    // Drawn at the next frame, as the game goes on until it waits: a frame
    // drawn now would show the screen before the game has painted it.
    open() {
      this.shown = true;
      if (this.note) this.say(this.note);
      this.redraw();
    },

    // The bar's line: the newest of the lines said that still hold. One
    // said `until` 'screen' goes as the game moves on from the screen it
    // was said at (a key taken, or the screen's time up).
    lines: [],
    say(text, until = '') {
      this.lines = this.lines.filter((l) => l.text !== text).concat([{ text, until }]);
      this.showLine();
    },
    unsay(text) {
      this.lines = this.lines.filter((l) => l.text !== text);
      this.showLine();
    },
    showLine() {
      const last = this.lines[this.lines.length - 1];
      const text = last ? last.text : '';
      // The same line again is not said again.
      if (status.textContent !== text) status.textContent = text;
    },
    movedOn() {
      if (!this.lines.some((l) => l.until === 'screen')) return;
      this.lines = this.lines.filter((l) => l.until !== 'screen');
      this.showLine();
    },

    // The live region: one paragraph a line of what the game's narration
    // has said since it last asked, added after the rest so that a screen
    // reader says each line whole and none is replaced unread. Only the
    // last few dozen stay.
    narrate(whole = false) {
      const text = Module.UTF8ToString(Module._voldram_narration(whole ? 1 : 0));
      if (text === '') return;
      for (const line of text.split('\n')) {
        const p = document.createElement('p');
        p.textContent = line;
        narration.append(p);
      }
      while (narration.children.length > keptLines) narration.firstElementChild.remove();
    },

    // F2, the page's own key and never the game's: the whole screen said
    // again, a moment after the region empties so that it is heard as new.
    narrateAgain() {
      narration.replaceChildren();
      setTimeout(() => { if (!this.ended && !this.over) this.narrate(true); }, 100);
    },

    // Whether the game may read its file `name` now: it is in the file
    // system, or it is none of the site's pictures. Else the game waits in
    // fileWanted.
    fileReady(name) {
      const ready = !voldramPictures.includes(name) || inFiles.has(name);
      if (ready) fetchTheRest();
      return ready;
    },

    // The game's file `name` once it is in the file system: the pictures
    // arrive in the background, and a read of one waits for it.
    fileWanted(name) {
      const arrived = fetchPicture(name, 'high');
      arrived.then(fetchTheRest);
      return arrived;
    },

    // Whether closing the page would lose a game in progress.
    inProgress() {
      return this.running && !this.ended && Module._voldram_in_progress() !== 0;
    },

    // The page cannot start the game: what failed, in the player's words.
    fail(what) {
      if (this.failed || this.ended) return;
      this.failed = true;
      showTabIcon();
      loading.hidden = true;
      this.lines = [];
      this.showLine();
      document.getElementById('message-text').textContent = what;
      const again = document.getElementById('again');
      again.textContent = 'Try again';
      document.getElementById('message').classList.add('shown');
      again.focus();
    },

    close() {
      this.shown = false;
      screenContext.fillStyle = '#000';
      screenContext.fillRect(0, 0, 320, 200);
      framed = true;
      present();
    },

    beep() {
      const a = this.audio;
      if (!a || a.state !== 'running') return;
      const tone = a.createOscillator();
      const gain = a.createGain();
      tone.type = 'square';
      tone.frequency.value = 800;
      gain.gain.value = 0.08;
      tone.connect(gain).connect(a.destination);
      tone.start();
      tone.stop(a.currentTime + 0.15);
    },

    finish(code, how, line) {
      this.ended = true;
      this.endStatus = code;
      this.ending = how;
      this.quiet();
      window.voldramEnd.show(how, line);
    },

    // The screen's words go once a message stands over it: the message
    // says what there is to do.
    quiet() {
      narration.replaceChildren();
    },

    // Where the keyboard goes once a control has done its work: back to
    // the game after a click or a tap, left on the control for a key or a
    // pad, so that the next Tab goes on from there.
    backToScreen() {
      if (lastInput === 'pointer') canvas.focus();
    },

    // A control pressed from a key or a pad as a click would: a list steps
    // to its next choice.
    press(c) {
      lastInput = 'key';
      if (c instanceof HTMLSelectElement) {
        c.selectedIndex = (c.selectedIndex + 1) % c.options.length;
        c.dispatchEvent(new Event('change'));
      } else if (c && typeof c.click === 'function') {
        c.click();
      }
    },

    // The page's controls a keyboard or a pad can reach now, in the order
    // of Tab, the game's screen among them: looked up at each use, so that
    // a control added later is found too.
    controls() {
      return Array.from(document.querySelectorAll('button, input, select, [tabindex]'))
        .filter((c) => !c.disabled && c.tabIndex >= 0 && c.getClientRects().length > 0);
    },

    // A line of the game's for the player, outside the screen ("map2.gif:
    // File Not Found", a recording that cannot be followed): in the bar while
    // the game goes on.
    report(line) {
      this.reports.push(line);
      this.say(line);
      console.warn('voldram: ' + line);
    },

    // One key-down for the game: true when the game took it.
    key(key, character, code, modifiers) {
      // Before the game runs there is no one to take a key.
      if (this.ended || !this.running) return false;
      // Straight into the export: ccall would hand back a promise while the
      // game is suspended in a wait.
      const stack = Module.stackSave();
      const taken = Module._voldram_key_down(Module.allocateUTF8OnStack(key), character,
        Module.allocateUTF8OnStack(code), modifiers) !== 0;
      Module.stackRestore(stack);
      if (taken) {
        if (this.wake) this.wake();
        this.redraw();
      }
      return taken;
    },
  };

  // The tab's icon, asked for once the game shows (or cannot start), so that
  // on a slow link it does not share the line with the game's code.
  function showTabIcon() {
    const icon = document.getElementById('tab-icon');
    if (icon.getAttribute('href') !== 'icon-192.png') {
      icon.type = 'image/png';
      icon.setAttribute('href', 'icon-192.png');
    }
  }

  // Browsers start sound only after the player has done something.
  function startAudio() {
    const Context = window.AudioContext || window.webkitAudioContext;
    if (!Context) return;
    if (!page.audio) page.audio = new Context();
    if (page.audio.state === 'suspended') page.audio.resume();
  }

  // Tab and Shift+Tab are always the browser's, and the game takes keys only
  // while its screen has the focus: every control of the page is reached
  // and worked from the keyboard. F9 switches reduced flashing anywhere on
  // the page, as it does in the window.
  let lastInput = 'key';
  let lone = null;  // a modifier held alone
  const modifierKeys = ['Shift', 'Control', 'Alt', 'AltGraph', 'Meta'];
  window.addEventListener('pointerdown', () => { lastInput = 'pointer'; }, true);
  window.addEventListener('keydown', (e) => {
    lastInput = 'key';
    if (e.isComposing) return;
    if (e.key === 'F9' && !e.shiftKey && !e.ctrlKey && !e.altKey && !e.metaKey) {
      e.preventDefault();
      if (!e.repeat) calmSwitch.click();
      return;
    }
    if (e.key === 'Tab' || document.activeElement !== canvas || page.ended) {
      lone = null;
      return;
    }
    startAudio();
    // A modifier is a press of its own only once it is let go with no key
    // pressed meanwhile: Shift+Tab and Ctrl+C do not go on from a waiting
    // screen first.
    if (modifierKeys.includes(e.key)) {
      if (!e.repeat) lone = e.key;
      return;
    }
    lone = null;
    const characters = Array.from(e.key);
    const character = characters.length === 1 ? e.key.codePointAt(0) : 0;
    const modifiers = (e.shiftKey ? 1 : 0) | (e.ctrlKey ? 2 : 0) | (e.altKey ? 4 : 0) |
      (e.metaKey ? 8 : 0);
    if (e.key === 'F2' && modifiers === 0) {
      e.preventDefault();
      page.narrateAgain();
      return;
    }
    if (page.key(e.key, character, e.code, modifiers)) e.preventDefault();
  }, true);
  window.addEventListener('keyup', (e) => {
    if (e.key !== lone) return;
    lone = null;
    if (document.activeElement === canvas) page.key(e.key, 0, e.code, 0);
  }, true);
  // Enter ticks a box as Space does, and steps a list to its next choice.
  document.addEventListener('keydown', (e) => {
    const c = e.target;
    if (e.key === 'Enter' && ((c instanceof HTMLInputElement && c.type === 'checkbox') ||
        c instanceof HTMLSelectElement)) {
      e.preventDefault();
      page.press(c);
    }
  });
  // A click or a tap beside the screen gives it the keyboard too.
  stage.addEventListener('pointerdown', (e) => {
    if (e.target === stage || e.target === canvas) canvas.focus();
  });
  // The controls folded into a menu (a phone held sideways).
  const menu = document.getElementById('menu');
  const top = document.getElementById('top');
  menu.addEventListener('click', () => {
    const open = top.classList.toggle('open');
    menu.setAttribute('aria-expanded', String(open));
  });
  document.getElementById('controls').addEventListener('click', (e) => {
    if (e.target.closest('button') && top.classList.contains('open')) {
      top.classList.remove('open');
      menu.setAttribute('aria-expanded', 'false');
    }
  });

  // The touch keypad: each button types its key, as the keyboard does; Next
  // is a press that types nothing, to leave a waiting screen.
  // Enter or Space on a key of it (a click with no pointer's count) types
  // it too.
  for (const button of document.querySelectorAll('#keypad button')) {
    const type = () => {
      startAudio();
      const key = button.dataset.key;
      page.key(key, key.length === 1 ? key.codePointAt(0) : 0, '', 0);
    };
    button.addEventListener('pointerdown', (e) => {
      e.preventDefault();
      type();
    });
    button.addEventListener('click', (e) => { if (e.detail === 0) type(); });
  }
  if (window.matchMedia('(hover: none) and (pointer: coarse)').matches) {
    document.body.classList.add('keypad');
  }
  document.getElementById('keypad-switch').addEventListener('click', () => {
    document.body.classList.toggle('keypad');
    page.backToScreen();
  });

  const fullscreen = document.getElementById('fullscreen');
  fullscreen.addEventListener('click', () => {
    if (document.fullscreenElement) document.exitFullscreen();
    else if (game.requestFullscreen) game.requestFullscreen().catch(() => {});
    page.backToScreen();
  });
  document.addEventListener('fullscreenchange', () => {
    fullscreen.textContent = document.fullscreenElement ? 'Leave full screen' : 'Full screen';
  });

  calmSwitch.addEventListener('change', () => {
    store(calmKey, calmSwitch.checked ? '1' : '0');
    if (typeof Module._voldram_set_calm === 'function') {
      Module._voldram_set_calm(calmSwitch.checked ? 1 : 0);
    }
    page.backToScreen();
  });

  // The pictures from the site's folder, each written into the game's
  // current directory as it arrives. The game starts without them: the
  // first it reads (the title) is fetched at once, the others then follow
  // in the background one after another, so that they do not share the
  // link with it, and a picture the game reads before its turn jumps the
  // queue. A picture that cannot be had is missing for the game too.
  // The title's picture, asked for by the page's first lines, has arrived
  // by the time the game wants it, and is in the file system before the game
  // starts: the first frame does not wait for the game to ask.
  const pictureArrivals = new Map();
  const inFiles = new Set();     // in the game's file system
  const arrivedEarly = new Map();  // arrived before the file system was there
  let filesThere = false;
  function putPicture(name, bytes) {
    Module.FS.writeFile(name, bytes);
    inFiles.add(name);
    page.filesArrived = true;
  }
  function fetchPicture(name, priority) {
    if (!pictureArrivals.has(name)) {
      const asked = name === voldramTitle ? voldramEarly.title
        : fetch(voldramFile('pictures/' + encodeURIComponent(name)), { priority });
      pictureArrivals.set(name, asked
        .then(async (r) => {
          if (!r.ok) return;
          const bytes = new Uint8Array(await r.arrayBuffer());
          if (filesThere) putPicture(name, bytes); else arrivedEarly.set(name, bytes);
        }).catch((e) => console.warn(`${name}: ${e.message}`)));
    }
    return pictureArrivals.get(name);
  }
  fetchPicture(voldramTitle, 'high');
  let backgroundStarted = false;
  async function fetchTheRest() {
    if (backgroundStarted) return;
    backgroundStarted = true;
    for (const name of voldramPictures) await fetchPicture(name, 'low');
    performance.mark('voldram-pictures-fetched');
  }

  // The game's code with its progress shown: voldram.wasm compiled as it
  // streams in, from the moment the page starts, and its bytes counted on a
  // second branch of the stream.
  async function compileGame() {
    const r = await voldramEarly.game;
    if (!r.ok) throw new Error(`HTTP ${r.status}`);
    const [compiled, counted] = r.body.tee();
    const counting = (async () => {
      const reader = counted.getReader();
      let got = 0;
      for (;;) {
        const { done, value } = await reader.read();
        if (done) break;
        got += value.length;
        showProgress(got, voldramGameBytes);
      }
    })();
    const source = new Response(compiled, { headers: { 'Content-Type': 'application/wasm' } });
    const [module] = await Promise.all([WebAssembly.compileStreaming(source), counting]);
    return module;
  }
  const compiling = typeof WebAssembly === 'object' ? compileGame() : null;
  compiling?.catch(() => {});  // said when the game asks for its code

  function showProgress(got, total) {
    if (total > 0) {
      loadingBar.max = total;
      loadingBar.value = Math.min(got, total);
      loadingText.textContent = `Loading the game… ${Math.floor((100 * Math.min(got, total)) / total)} %`;
    }
  }

  const cannotLoad = (file) => `The game could not be loaded: ${file} did not arrive. ` +
    'Check the connection and try again.';

  window.Module = {
    page,
    arguments: calmSwitch.checked ? ['--calm'] : [],
    locateFile: (name) => voldramFile(name),
    instantiateWasm(imports, receive) {
      compiling.then((module) => WebAssembly.instantiate(module, imports)
        .then((instance) => [instance, module])).then(([instance, module]) => receive(instance, module), (e) => {
        console.error(`voldram.wasm: ${e.message}`);
        page.fail(e instanceof WebAssembly.CompileError ? 'The game could not be loaded: ' +
          'voldram.wasm arrived damaged. Try again.' : cannotLoad('voldram.wasm'));
      });
      return {};
    },
    preRun: [() => {
      performance.mark('voldram-game-loaded');
      filesThere = true;
      for (const [name, bytes] of arrivedEarly) putPicture(name, bytes);
      arrivedEarly.clear();
      loadingText.textContent = 'Loading the pictures…';
    }],
    onRuntimeInitialized: () => { page.running = true; },
    print: (text) => console.log(text),
    printErr: (text) => console.warn(text),
    onAbort: (what) => {
      console.error(`the game stopped: ${what}`);
      page.fail('The game stopped because of an internal fault. Reload the page to play again.');
    },
  };

  window.addEventListener('beforeunload', (e) => {
    if (!page.inProgress()) return;
    e.preventDefault();
    e.returnValue = '';
  });

  if (typeof WebAssembly !== 'object' || typeof WebAssembly.instantiate !== 'function') {
    page.fail('This browser cannot run the game: it lacks WebAssembly. ' +
      'A recent Firefox, Chrome, Edge or Safari can run it.');
  } else {
    // Asked for now, not at the end of the page. It runs in a task of its
    // own, so after the rest of the site's voldram-page.js: the page's other
    // parts, which set the game's arguments and files up before it starts.
    const game = document.createElement('script');
    game.src = voldramFile('voldram.js');
    game.async = true;
    game.onerror = () => page.fail(cannotLoad('voldram.js'));
    document.body.append(game);
  }

  if (!page.failed) canvas.focus();
})();
