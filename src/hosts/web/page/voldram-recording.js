// Recordings on the page: every game played here is recorded as it goes
// (the game writes it to /voldram.rec in its file system); "Save recording"
// downloads it as the same text file the window writes, "Copy link" puts it,
// compressed, into the address's fragment (no server sees it), with a check
// over the whole of it, and "Watch a recording" (a file chosen or dropped on
// the page) opens such a link, or for a file too large for a link plays it
// from the tab's own storage. A page opened with one plays the recording
// back with the viewer's controls: Space, + and -, Right and Left while the
// screen has the focus, and the buttons beside them.
'use strict';

(function () {
  // Without the page's script there is no game to record.
  if (typeof Module !== 'object') return;
  const page = Module.page;
  const marker = '#recording=';
  const fromFile = '#recording-file';
  const stashKey = 'voldram.watched';
  // Longer addresses are cut by mail and chat programs, and some browsers
  // refuse them; a whole campaign takes about 2,600 characters.
  const linkLimit = 32000;
  const canvas = document.getElementById('screen');

  function toBase64Url(bytes) {
    let text = '';
    for (let i = 0; i < bytes.length; i += 0x8000) {
      text += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
    }
    return btoa(text).replace(/\+/g, '-').replace(/\//g, '_').replace(/=+$/, '');
  }
  function fromBase64Url(code) {
    const text = atob(code.replace(/-/g, '+').replace(/_/g, '/'));
    return Uint8Array.from(text, (c) => c.charCodeAt(0));
  }
  // CRC-32 of the link's characters, eight hex digits: a character cut off
  // or changed anywhere is caught before the recording is unpacked.
  function check(code) {
    let crc = ~0;
    for (let i = 0; i < code.length; ++i) {
      crc ^= code.charCodeAt(i);
      for (let k = 0; k < 8; ++k) crc = (crc >>> 1) ^ (0xEDB88320 & -(crc & 1));
    }
    return (~crc >>> 0).toString(16).padStart(8, '0');
  }
  async function pack(text) {
    const stream = new Blob([text]).stream().pipeThrough(new CompressionStream('deflate-raw'));
    const code = toBase64Url(new Uint8Array(await new Response(stream).arrayBuffer()));
    return code + '.' + check(code);
  }
  // The recording's text, or null for a link cut short or changed. A link
  // of the page's before the check has none, and is only unpacked.
  async function unpack(packed) {
    const [code, sum, ...rest] = packed.split('.');
    if (rest.length || (sum !== undefined && sum !== check(code))) return null;
    try {
      const stream = new Blob([fromBase64Url(code)]).stream()
        .pipeThrough(new DecompressionStream('deflate-raw'));
      return await new Response(stream).text();
    } catch (e) {
      return null;
    }
  }

  // The fragment: the recording (or the mark of one from a file), then
  // optionally &turn=N and &paused.
  const hash = location.hash;
  const stashed = hash === fromFile || hash.startsWith(fromFile + '&');
  const fragment = hash.startsWith(marker) ? hash.slice(marker.length)
    : stashed ? hash.slice(fromFile.length) : null;
  const [code, ...options] = fragment === null ? [null] : fragment.split('&');
  const watching = code !== null;
  const watchedFile = '/watched.rec';
  let watchedText = null;

  // The page again with another fragment: a recording, or a turn of it.
  let leaving = false;
  function reopen(fragment) {
    leaving = true;
    location.hash = fragment;
    location.reload();
  }

  function linkTo(packed, extra) {
    return location.origin + location.pathname + location.search + marker + packed + (extra || '');
  }
  // The fragment of the recording watched, from its start.
  const watchedStart = () => (stashed ? fromFile : marker + code);

  // The recording of this page's game, or the one it plays back.
  function recordingText() {
    if (watching && !page.takenOver) return watchedText || '';
    try {
      return Module.FS.readFile('/voldram.rec', { encoding: 'utf8' });
    } catch (e) {
      return '';
    }
  }

  page.recordingLink = async () => linkTo(await pack(recordingText()));
  page.packRecording = pack;
  const tooLong = (length) => `This recording is too large for a link: its link would be ` +
    `${length.toLocaleString('en')} characters, and a link holds at most ` +
    `${linkLimit.toLocaleString('en')}.`;

  document.getElementById('save-recording').addEventListener('click', () => {
    const text = recordingText();
    const link = document.createElement('a');
    link.href = URL.createObjectURL(new Blob([text], { type: 'text/plain' }));
    const stamp = new Date().toISOString().slice(0, 19).replace(/[:T]/g, '-');
    link.download = 'voldram-' + stamp + '.rec';
    link.click();
    setTimeout(() => URL.revokeObjectURL(link.href), 1000);
    page.backToScreen();
  });

  // Without the browser's clipboard (a plain http:// host), the link stands
  // selected in a field of its own, to be copied by hand.
  const linkBox = document.getElementById('link-box');
  const linkText = document.getElementById('link-text');
  document.getElementById('copy-link').addEventListener('click', async () => {
    const link = await page.recordingLink();
    linkBox.hidden = true;
    if (link.length > linkLimit) {
      page.say(tooLong(link.length) + ' Save recording keeps it as a file, which Watch a recording plays.', 'screen');
      return;
    }
    try {
      await navigator.clipboard.writeText(link);
      page.say('Link copied (' + link.length + ' characters)', 'screen');
      page.backToScreen();
    } catch (e) {
      linkBox.hidden = false;
      // Folded into the menu (a phone held sideways): the menu opens on it.
      const menu = document.getElementById('menu');
      if (menu.getClientRects().length && menu.getAttribute('aria-expanded') !== 'true') menu.click();
      linkText.value = link;
      linkText.focus();
      linkText.select();
      page.say('The browser let the page copy nothing: copy the link from the field (Ctrl+C).', 'screen');
    }
  });

  async function watch(file) {
    if (!file) return;
    let packed;
    try {
      packed = await pack(await file.text());
    } catch (e) {
      page.say('The file could not be read: choose it again.', 'screen');
      return;
    }
    if (linkTo(packed).length <= linkLimit) {
      reopen(marker.slice(1) + packed);
    } else {
      // Too large for the address: kept by this tab for the page to come.
      try {
        sessionStorage.setItem(stashKey, packed);
      } catch (e) {
        page.say(`This recording is too large to watch here: ${file.size.toLocaleString('en')} bytes.`, 'screen');
        return;
      }
      reopen(fromFile.slice(1));
    }
  }
  const chooser = document.getElementById('recording-file');
  document.getElementById('watch-recording').addEventListener('click', () => chooser.click());
  chooser.addEventListener('change', () => watch(chooser.files[0]));
  document.addEventListener('dragover', (e) => e.preventDefault());
  document.addEventListener('drop', (e) => {
    e.preventDefault();
    watch(e.dataTransfer.files[0]);
  });
  // A link put into the address of this tab changes only its fragment, and
  // so does Back from a recording to the game.
  window.addEventListener('hashchange', () => {
    if (!leaving && location.hash !== hash && (watching || location.hash.startsWith(marker))) location.reload();
  });

  if (!watching) return;

  // The recording is the game's: unpacked while the game loads, then written
  // into its file system. A link cut short or changed starts no game.
  let turn = 0;
  let paused = false;
  for (const option of options) {
    if (option.startsWith('turn=')) turn = Number(option.slice(5)) || 0;
    if (option === 'paused') paused = true;
  }
  Module.arguments = (Module.arguments || []).concat(['--replay', watchedFile, '--turn', String(turn)],
    paused ? ['--paused'] : []);
  let stash = null;
  try { stash = stashed ? sessionStorage.getItem(stashKey) : null; } catch (e) { /* none */ }
  const unpacked = unpack(stashed ? stash || '' : code);
  if (stashed && stash) {
    unpacked.then((text) => {
      if (text !== null) page.note = tooLong(linkTo(stash).length) + ' It plays here from the file.';
    });
  }
  Module.preRun.push(() => {
    Module.addRunDependency('recording');
    unpacked.then((text) => {
      if (text === null) {
        page.finish(null, 'link', '');
        return;
      }
      watchedText = text;
      Module.FS.writeFile(watchedFile, text);
      Module.removeRunDependency('recording');
    });
  });
  window.voldramWatchAgain = () => reopen(watchedStart().slice(1));

  // The viewer's controls and where the replay stands, said to a screen
  // reader as it changes.
  const viewer = document.getElementById('viewer');
  const viewerStatus = document.getElementById('viewer-status');
  const speed = document.getElementById('viewer-speed');
  const speeds = ['1x', '2x', '4x', '8x', 'fastest'];
  const pause = document.getElementById('viewer-pause');
  const next = document.getElementById('viewer-next');
  viewer.hidden = false;
  function shown() {
    if (typeof Module._voldram_viewer_status !== 'function') return null;
    return Module.UTF8ToString(Module._voldram_viewer_status());
  }
  function control(n) {
    if (typeof Module._voldram_viewer === 'function') Module._voldram_viewer(n);
    update();
    if (page.wake) page.wake();
    page.backToScreen();
  }
  let over = false;
  function update() {
    const got = shown();
    if (!got || page.ended) return;
    const [text, end] = got.split('\n');
    page.viewerStatus = text;
    const [, now] = text.split(', ');
    if (speeds.includes(now)) speed.selectedIndex = speeds.indexOf(now);
    pause.textContent = text.endsWith('paused') ? 'Go on' : 'Pause';
    if (end === 'over' && !over) {
      // Its last screen stays under the message; only a turn back is left.
      over = true;
      if (pause.contains(document.activeElement) || next.contains(document.activeElement)) canvas.focus();
      pause.hidden = true;
      next.hidden = true;
      page.over = true;
      page.quiet();
      window.voldramEnd.show('watched', '');
    }
    const said = over ? `The recording has ended at ${text.split(',')[0]}` : text;
    if (viewerStatus.textContent !== said) viewerStatus.textContent = said;
  }
  setInterval(update, 100);
  // A turn back: the recording again from its start, at full speed to the turn.
  function previous() {
    const text = (shown() || '').split('\n')[0];
    const now = Number((/turn (\d+) of/.exec(text) || [0, 0])[1]);
    if (now <= 1) return;
    reopen(watchedStart().slice(1) + '&turn=' + (now - 1) + (text.endsWith('paused') ? '&paused' : ''));
  }
  function faster() { control(1); }
  function slower() { control(2); }
  pause.addEventListener('click', () => control(0));
  next.addEventListener('click', () => control(3));
  document.getElementById('viewer-previous').addEventListener('click', previous);
  speed.addEventListener('change', () => {
    const wanted = speed.selectedIndex;
    const text = shown() || '';
    let now = speeds.indexOf(text.split('\n')[0].split(', ')[1]);
    for (; now < wanted; ++now) faster();
    for (; now > wanted; --now) slower();
  });
  // The player plays on from the turn on show; the viewer is done.
  // At the recording's end its message goes: the game plays on, seen, and
  // its screen is said whole.
  page.takeOver = () => {
    if (page.takenOver) return false;
    control(4);
    page.takenOver = true;
    viewer.hidden = true;
    if (over) {
      over = false;
      page.over = false;
      window.voldramEnd.hide();
      page.narrateAgain();
    }
    canvas.focus();
    page.redraw();
    return true;
  };
  document.getElementById('viewer-take-over').addEventListener('click', page.takeOver);
  const keys = { ' ': () => control(0), '+': faster, '=': faster, '-': slower,
    ArrowRight: () => control(3), ArrowLeft: previous };
  window.addEventListener('keydown', (e) => {
    const act = keys[e.key];
    if (!act || page.takenOver || e.ctrlKey || e.altKey || e.metaKey ||
        document.activeElement !== canvas) return;
    e.preventDefault();
    act();
  }, true);
})();
