// Kept games on the page: every game played here is kept in the browser's
// storage for the site (IndexedDB, persistent storage asked for), its
// recording put there in a committed transaction at each wait of the game,
// so that a closed or crashed tab, or one the browser threw away, loses at
// most the keys since. The newest 20 are kept and listed beside "Save
// recording"; the newest that has not ended, and that no other tab plays,
// is offered: "Continue" (or F5) loads the page again with it, the game
// plays it at once with the replay's checks and hands the controls over at
// the wait where it stopped. In a recording watched, "Take over" (or F5)
// plays on from the turn on show.
'use strict';

(function () {
  if (typeof Module !== 'object') return;
  const page = Module.page;
  const marker = '#continue=';
  const limit = 20;
  const keptFile = '/kept.rec';
  const status = document.getElementById('status');
  const continueButton = document.getElementById('continue-game');
  const list = document.getElementById('kept-games');

  const goingOn = location.hash.startsWith(marker) ? decodeURIComponent(location.hash.slice(marker.length)) : null;
  // Each tab's game its own record: the time it began and a random tail.
  const id = goingOn || new Date().toISOString() + '-' + Math.random().toString(36).slice(2, 8);
  const lockName = (gameId) => 'voldram-game-' + gameId;

  const database = new Promise((resolve, reject) => {
    const asked = indexedDB.open('voldram-kept', 1);
    asked.onupgradeneeded = () => asked.result.createObjectStore('games', { keyPath: 'id' });
    asked.onsuccess = () => resolve(asked.result);
    asked.onerror = () => reject(asked.error);
  });
  database.catch(() => {});

  function request(store, how, ...args) {
    return new Promise((resolve, reject) => {
      const asked = store[how](...args);
      asked.onsuccess = () => resolve(asked.result);
      asked.onerror = () => reject(asked.error);
    });
  }
  async function allGames() {
    const db = await database;
    return (await request(db.transaction('games').objectStore('games'), 'getAll'))
      .sort((a, b) => (a.id < b.id ? 1 : -1));
  }

  // What a kept recording says of its game: the stage reached and how it ended.
  function summary(text) {
    let stage = 0;
    let last = '';
    let how = 'not ended';
    for (const line of text.split('\n')) {
      const file = /^file \S+ (\S+)/.exec(line);
      if (file) {
        last = file[1];
        const battle = /^battle([1-9])\.gif$/.exec(last);
        stage = Math.max(stage, last === 'endbatt.gif' ? 4 : battle ? Number(battle[1]) : 0);
      }
      const exit = /^# exit (\d+)/.exec(line);
      if (exit) {
        const code = Number(exit[1]);
        how = code === 1 ? 'fatal error' : code !== 0 ? 'ended with status ' + code
          : last === 'ending.gif' ? 'victory' : last === 'lose1.gif' ? 'defeat' : 'break';
      }
    }
    return { stage, how, ended: how !== 'not ended' };
  }

  // This tab's game, kept: told once when the browser refuses it.
  let told = false;
  let lastText = '';
  let persistence = null;
  function notKept(why) {
    if (told) return;
    told = true;
    status.textContent = 'This game is not being kept: ' + why;
  }
  let waited = false;  // the game has waited for the player since it started
  page.keep = (ending) => {
    if (!ending) waited = true;
    let text;
    try {
      text = Module.FS.readFile('/voldram.rec', { encoding: 'utf8' });
    } catch (e) {
      return;  // a recording watched, not taken over
    }
    if (text === lastText) return;
    lastText = text;
    if (!persistence && navigator.storage && navigator.storage.persist) {
      persistence = navigator.storage.persist().catch(() => false);
    }
    database.then((db) => {
      const t = db.transaction('games', 'readwrite', { durability: 'strict' });
      t.objectStore('games').put({ id, text });
      t.oncomplete = () => { page.kept = text.length; prune(); };
      t.onerror = () => notKept(String(t.error && t.error.message));
      t.onabort = () => notKept(String(t.error && t.error.message));
    }, (e) => notKept(String(e && e.message)));
  };

  // Older games go first; one set aside is never removed.
  async function prune() {
    const games = (await allGames()).filter((g) => !g.setAside);
    if (games.length <= limit) return;
    const db = await database;
    const store = db.transaction('games', 'readwrite').objectStore('games');
    for (const game of games.slice(limit)) store.delete(game.id);
  }

  function save(game) {
    const link = document.createElement('a');
    link.href = URL.createObjectURL(new Blob([game.text], { type: 'text/plain' }));
    link.download = 'voldram-' + game.id.slice(0, 19).replace(/[:T]/g, '-') + '.rec';
    link.click();
    setTimeout(() => URL.revokeObjectURL(link.href), 1000);
  }

  // The list beside "Save recording", and the game offered to go on with.
  let offered = null;
  async function showGames() {
    const games = await allGames();
    const held = navigator.locks ? (await navigator.locks.query()).held.map((l) => l.name) : [];
    list.replaceChildren();
    for (const game of games) {
      if (game.id === id) continue;
      const said = summary(game.text);
      const item = document.createElement('option');
      item.value = game.id;
      item.textContent = game.id.slice(0, 16).replace('T', ' ') + ': ' +
        (said.stage === 0 ? 'before stage 1' : 'stage ' + said.stage) + ', ' + said.how +
        (game.setAside ? ' (set aside)' : '');
      list.append(item);
      if (!offered && !said.ended && !game.setAside && !held.includes(lockName(game.id))) offered = game.id;
    }
    list.hidden = list.options.length === 0;
    document.getElementById('save-kept').hidden = list.hidden;
    continueButton.hidden = !offered || goingOn !== null;
  }
  document.getElementById('save-kept').addEventListener('click', async () => {
    const game = (await allGames()).find((g) => g.id === list.value);
    if (game) save(game);
  });

  function goOn() {
    if (!offered || page.inProgress()) return;
    location.hash = marker.slice(1) + encodeURIComponent(offered);
    location.reload();
  }
  continueButton.addEventListener('click', goOn);

  // F5 is the page's own, as it is the window's: at the title it goes on,
  // in a recording watched it takes over (no reload: the game is kept).
  window.addEventListener('keydown', (e) => {
    if (e.key !== 'F5' || e.ctrlKey || e.altKey || e.metaKey || e.shiftKey) return;
    e.preventDefault();
    if (page.takeOver && page.takeOver()) return;
    if (offered && !continueButton.hidden) goOn();
  }, true);

  // This tab's game is this tab's alone while the page lives.
  const locked = navigator.locks
    ? new Promise((resolve) => {
      navigator.locks.request(lockName(id), { ifAvailable: true }, (lock) => {
        resolve(lock !== null);
        return lock ? new Promise(() => {}) : null;
      });
    })
    : Promise.resolve(true);

  const said = sessionStorage.getItem('voldram-kept-said');
  if (said) {
    sessionStorage.removeItem('voldram-kept-said');
    status.textContent = said;
  }
  showGames().catch((e) => notKept(String(e && e.message)));

  if (goingOn === null) return;

  // Going on: the kept recording in the game's file system before it starts.
  Module.arguments = (Module.arguments || []).concat(['--continue', keptFile]);
  Module.preRun.push(() => {
    Module.addRunDependency('kept');
    Promise.all([allGames(), locked]).then(([games, mine]) => {
      const game = games.find((g) => g.id === goingOn);
      // Another tab plays it, or it is gone: a new game.
      if (!game || !mine) {
        location.hash = '';
        location.reload();
        return;
      }
      Module.FS.writeFile(keptFile, game.text);
      Module.removeRunDependency('kept');
    }, () => { location.hash = ''; location.reload(); });
  });

  // A kept game that does not play again here (damaged, of other pictures
  // or another program) is set aside under a new name, and a new game begins.
  const finish = page.finish.bind(page);
  page.finish = (code, how, line) => {
    // Stopped before its first wait for the player: in the kept events.
    if (code !== 3 || waited) return finish(code, how, line);
    (async () => {
      const game = (await allGames()).find((g) => g.id === goingOn);
      const db = await database;
      const store = db.transaction('games', 'readwrite').objectStore('games');
      if (game) {
        store.put({ id: game.id + '-set-aside', text: game.text, setAside: true });
        store.delete(game.id);
      }
      await new Promise((done) => { store.transaction.oncomplete = done; store.transaction.onerror = done; });
      sessionStorage.setItem('voldram-kept-said', 'The kept game cannot go on (' +
        (page.reports[page.reports.length - 1] || line) + '); it is set aside, and a new game begins.');
      location.hash = '';
      location.reload();
    })();
  };
})();
