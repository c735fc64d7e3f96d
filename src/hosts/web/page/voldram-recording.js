// Recordings on the page: every game played here is recorded as it goes
// (the game writes it to /voldram.rec in its file system); "Save recording"
// downloads it as the same text file the window writes, "Copy link" puts it,
// compressed, into the address's fragment (no server sees it), and "Watch a
// recording" (a file chosen or dropped on the page) opens such a link. A
// page opened with one plays the recording back with the viewer's controls:
// Space, + and -, Right and Left, and the buttons beside them.
'use strict';

(function () {
  // Without the page's script there is no game to record.
  if (typeof Module !== 'object') return;
  const page = Module.page;
  const marker = '#recording=';
  const status = document.getElementById('status');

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
  async function pack(text) {
    const stream = new Blob([text]).stream().pipeThrough(new CompressionStream('deflate-raw'));
    return toBase64Url(new Uint8Array(await new Response(stream).arrayBuffer()));
  }
  async function unpack(code) {
    const stream = new Blob([fromBase64Url(code)]).stream()
      .pipeThrough(new DecompressionStream('deflate-raw'));
    return new Response(stream).text();
  }

  // The fragment: the recording, then optionally &turn=N and &paused.
  const fragment = location.hash.startsWith(marker) ? location.hash.slice(marker.length) : null;
  const [code, ...options] = fragment === null ? [null] : fragment.split('&');
  const watching = code !== null;
  const watchedFile = '/watched.rec';
  let watchedText = null;

  function linkTo(packed, extra) {
    return location.origin + location.pathname + location.search + marker + packed + (extra || '');
  }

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

  document.getElementById('save-recording').addEventListener('click', () => {
    const text = recordingText();
    const link = document.createElement('a');
    link.href = URL.createObjectURL(new Blob([text], { type: 'text/plain' }));
    const stamp = new Date().toISOString().slice(0, 19).replace(/[:T]/g, '-');
    link.download = 'voldram-' + stamp + '.rec';
    link.click();
    setTimeout(() => URL.revokeObjectURL(link.href), 1000);
  });

  document.getElementById('copy-link').addEventListener('click', async () => {
    const link = await page.recordingLink();
    try {
      await navigator.clipboard.writeText(link);
      status.textContent = 'Link copied (' + link.length + ' characters)';
    } catch (e) {
      status.textContent = 'The link could not be copied: ' + e.message;
    }
  });

  async function watch(file) {
    if (!file) return;
    try {
      location.hash = marker.slice(1) + await pack(await file.text());
      location.reload();
    } catch (e) {
      status.textContent = 'The recording could not be read: ' + e.message;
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

  if (!watching) return;

  // The recording is the game's: unpacked while the game loads, then written
  // into its file system. A damaged link gives the game a damaged file, which
  // it refuses with the line that says why.
  let turn = 0;
  let paused = false;
  for (const option of options) {
    if (option.startsWith('turn=')) turn = Number(option.slice(5)) || 0;
    if (option === 'paused') paused = true;
  }
  Module.arguments = (Module.arguments || []).concat(['--replay', watchedFile, '--turn', String(turn)],
    paused ? ['--paused'] : []);
  const unpacked = unpack(code).catch((e) => 'damaged link: ' + e.message + '\n');
  Module.preRun.push(() => {
    Module.addRunDependency('recording');
    unpacked.then((text) => {
      watchedText = text;
      Module.FS.writeFile(watchedFile, text);
      Module.removeRunDependency('recording');
    });
  });

  // The viewer's controls and where the replay stands.
  const viewer = document.getElementById('viewer');
  const viewerStatus = document.getElementById('viewer-status');
  const speed = document.getElementById('viewer-speed');
  const speeds = ['1x', '2x', '4x', '8x', 'fastest'];
  viewer.hidden = false;
  function shown() {
    if (typeof Module._voldram_viewer_status !== 'function') return null;
    return Module.UTF8ToString(Module._voldram_viewer_status());
  }
  function control(n) {
    if (typeof Module._voldram_viewer === 'function') Module._voldram_viewer(n);
    update();
    if (page.wake) page.wake();
  }
  function update() {
    const text = shown();
    if (!text) return;
    viewerStatus.textContent = text;
    page.viewerStatus = text;
    const [, now] = text.split(', ');
    if (speeds.includes(now)) speed.selectedIndex = speeds.indexOf(now);
    document.getElementById('viewer-pause').textContent = text.endsWith('paused') ? 'Go on' : 'Pause';
  }
  setInterval(update, 100);
  // A turn back: the recording again from its start, at full speed to the turn.
  function previous() {
    const text = shown() || '';
    const now = Number((/turn (\d+) of/.exec(text) || [0, 0])[1]);
    if (now <= 1) return;
    location.hash = marker.slice(1) + code + '&turn=' + (now - 1) +
      (text.endsWith('paused') ? '&paused' : '');
    location.reload();
  }
  function faster() { control(1); }
  function slower() { control(2); }
  document.getElementById('viewer-pause').addEventListener('click', () => control(0));
  document.getElementById('viewer-next').addEventListener('click', () => control(3));
  document.getElementById('viewer-previous').addEventListener('click', previous);
  speed.addEventListener('change', () => {
    const wanted = speed.selectedIndex;
    const text = shown() || '';
    let now = speeds.indexOf(text.split(', ')[1]);
    for (; now < wanted; ++now) faster();
    for (; now > wanted; --now) slower();
  });
  // The player plays on from the turn on show; the viewer is done.
  page.takeOver = () => {
    if (page.takenOver) return false;
    control(4);
    page.takenOver = true;
    viewer.hidden = true;
    document.getElementById('screen').focus();
    return true;
  };
  document.getElementById('viewer-take-over').addEventListener('click', page.takeOver);
  const keys = { ' ': () => control(0), '+': faster, '=': faster, '-': slower,
    ArrowRight: () => control(3), ArrowLeft: previous };
  window.addEventListener('keydown', (e) => {
    const act = keys[e.key];
    if (!act || page.takenOver || e.ctrlKey || e.altKey || e.metaKey) return;
    e.preventDefault();
    act();
  }, true);
})();
