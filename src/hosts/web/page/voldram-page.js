// The page around the game: the canvas and its scaling, the keyboard and the
// touch keypad, the "reduce flashing" switch, the beep, the pictures fetched
// into the game's file system, and the end of the program. The game's host
// (web_host.cpp) calls Module.page.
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
  const message = document.getElementById('message');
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

  const page = {
    screen,
    shown: false,
    ended: false,
    endStatus: null,
    // The game's waits: how many began, whether one for keys runs now, and
    // the last one whose screen has been drawn.
    waits: 0,
    waitingForKeys: false,
    waitLimited: false,
    drawnWait: -1,
    frames: 0,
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
        const done = () => {
          if (timer !== null) clearTimeout(timer);
          this.wake = null;
          this.waitingForKeys = false;
          resolve();
        };
        if (keys) this.wake = done;
        if (ms >= 0) timer = setTimeout(done, Math.ceil(ms));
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
      if (!this.shown) return;
      const pixels = Module._voldram_frame();
      if (pixels) {
        const bytes = new Uint8ClampedArray(Module.HEAPU8.buffer, pixels, 320 * 200 * 4);
        screenContext.putImageData(new ImageData(bytes, 320, 200), 0, 0);
        framed = true;
        present();
        this.frames += 1;
        if (this.firstFrameAt === null) this.firstFrameAt = performance.now();
      }
      if (this.waitingForKeys && this.drawnWait !== this.waits) {
        this.drawnWait = this.waits;
        if (this.firstWaitDrawnAt === null) this.firstWaitDrawnAt = performance.now();
      }
    },

    open() {
      this.shown = true;
      status.textContent = '';
      this.draw();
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

    // A line for the player outside the screen (a picture missing, a
    // recording that cannot be followed): the console, and the end's message
    // when the game ends over it.
    lastReport: null,
    report(line) {
      this.lastReport = line;
      console.warn('voldram: ' + line);
    },

    finish(code) {
      this.ended = true;
      this.endStatus = code;
      document.getElementById('message-text').textContent =
        code === 3 && this.lastReport ? 'The recording cannot be played: ' + this.lastReport
          : 'The game has ended';
      message.classList.add('shown');
      document.getElementById('again').focus();
    },

    // One key-down for the game: true when the game took it.
    key(key, character, code, modifiers) {
      if (this.ended || typeof Module._voldram_key_down !== 'function') return false;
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

  // Browsers start sound only after the player has done something.
  function startAudio() {
    const Context = window.AudioContext || window.webkitAudioContext;
    if (!Context) return;
    if (!page.audio) page.audio = new Context();
    if (page.audio.state === 'suspended') page.audio.resume();
  }

  window.addEventListener('keydown', (e) => {
    if (e.isComposing || page.ended) return;
    startAudio();
    const characters = Array.from(e.key);
    const character = characters.length === 1 ? e.key.codePointAt(0) : 0;
    const modifiers = (e.shiftKey ? 1 : 0) | (e.ctrlKey ? 2 : 0) | (e.altKey ? 4 : 0) |
      (e.metaKey ? 8 : 0);
    if (page.key(e.key, character, e.code, modifiers)) e.preventDefault();
  }, true);

  // The touch keypad: each button types its key, as the keyboard does; Next
  // is a press that types nothing, to leave a waiting screen.
  for (const button of document.querySelectorAll('#keypad button')) {
    button.addEventListener('pointerdown', (e) => {
      e.preventDefault();
      startAudio();
      const key = button.dataset.key;
      page.key(key, key.length === 1 ? key.codePointAt(0) : 0, '', 0);
    });
  }
  if (window.matchMedia('(hover: none) and (pointer: coarse)').matches) {
    document.body.classList.add('keypad');
  }
  document.getElementById('keypad-switch').addEventListener('click', () => {
    document.body.classList.toggle('keypad');
    canvas.focus();
  });

  const fullscreen = document.getElementById('fullscreen');
  fullscreen.addEventListener('click', () => {
    if (document.fullscreenElement) document.exitFullscreen();
    else if (game.requestFullscreen) game.requestFullscreen().catch(() => {});
    canvas.focus();
  });
  document.addEventListener('fullscreenchange', () => {
    fullscreen.textContent = document.fullscreenElement ? 'Leave full screen' : 'Full screen';
  });

  calmSwitch.addEventListener('change', () => {
    store(calmKey, calmSwitch.checked ? '1' : '0');
    if (typeof Module._voldram_set_calm === 'function') {
      Module._voldram_set_calm(calmSwitch.checked ? 1 : 0);
    }
    canvas.focus();
  });

  document.getElementById('again').addEventListener('click', () => location.reload());

  // The pictures from the site's folder (index.html starts their fetches),
  // for the game's current directory before the game starts.
  async function fetchPictures() {
    const files = await Promise.all(voldramPictureFetches.map(async (fetched, i) => {
      const r = await fetched;
      // A picture missing from the site is missing for the game too.
      return r.ok ? [voldramPictures[i], new Uint8Array(await r.arrayBuffer())] : null;
    }));
    return files.filter((f) => f);
  }

  // Fetched while the game itself loads; written into its file system once
  // that exists.
  const picturesFetched = fetchPictures();

  window.Module = {
    page,
    arguments: calmSwitch.checked ? ['--calm'] : [],
    preRun: [() => {
      performance.mark('voldram-game-loaded');
      Module.addRunDependency('pictures');
      picturesFetched.then((files) => {
        performance.mark('voldram-pictures-fetched');
        for (const [name, data] of files) Module.FS.writeFile(name, data);
        Module.removeRunDependency('pictures');
      }, (e) => {
        status.textContent = 'The pictures could not be loaded: ' + e.message;
        console.error(e);
      });
    }],
    print: (text) => console.log(text),
    printErr: (text) => console.warn(text),
    onAbort: (what) => { status.textContent = 'The game stopped: ' + what; },
  };

  canvas.focus();
})();
