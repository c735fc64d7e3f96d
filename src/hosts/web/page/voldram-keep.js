// Kept games on the page: every game played here is kept in the browser's
// storage for the site (IndexedDB, persistent storage asked for), its
// recording put there in a committed transaction at each wait of the game,
// so that a closed or crashed tab, or one the browser threw away, loses at
// most the keys since. A game that never reached a command line is kept
// while it plays and goes when it ends or its tab does: a visit that only
// sees the title leaves the kept games as they were. The newest 20 that
// reached one are kept and listed beside "Save recording"; the newest that
// has not ended, that no other tab plays and that was played with the
// site's picture pack is offered: "Continue: stage 2, 13:17" (or F5) loads
// the page again with it (or with the one chosen in the list), the game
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
  const saidKey = 'voldram-kept-said';
  const continueButton = document.getElementById('continue-game');
  const list = document.getElementById('kept-games');
  const saveKept = document.getElementById('save-kept');
  const watching = location.hash.startsWith('#recording');

  const goingOn = location.hash.startsWith(marker) ? decodeURIComponent(location.hash.slice(marker.length)) : null;
  // Each tab's game its own record: the time it began and a random tail.
  const id = goingOn || new Date().toISOString() + '-' + Math.random().toString(36).slice(2, 8);
  const lockName = (gameId) => 'voldram-game-' + gameId;
  // The site's picture pack, '' for none (voldram-pack.js).
  const sitePack = page.packName || Promise.resolve('');
  // The tabs of the site tell each other where a game is played.
  const channel = typeof BroadcastChannel === 'function' ? new BroadcastChannel('voldram-kept') : null;

  const database = new Promise((resolve, reject) => {
    if (!window.indexedDB) {
      reject(new DOMException('no storage', 'InvalidStateError'));
      return;
    }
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
  function committed(t) {
    return new Promise((resolve, reject) => {
      t.oncomplete = resolve;
      t.onabort = () => reject(t.error);
    });
  }
  // When a game was last played: records of before that time began with it.
  const playedAt = (game) => game.at || Date.parse(game.id.slice(0, 24)) || 0;
  async function allGames() {
    const db = await database;
    return (await request(db.transaction('games').objectStore('games'), 'getAll'))
      .sort((a, b) => playedAt(b) - playedAt(a));
  }
  async function remove(ids) {
    if (!ids.length) return;
    const t = (await database).transaction('games', 'readwrite');
    for (const gone of ids) t.objectStore('games').delete(gone);
    await committed(t);
  }
  async function heldGames() {
    if (!navigator.locks) return [];
    return (await navigator.locks.query()).held.map((l) => l.name);
  }

  // What a kept recording says of its game: the stage reached (a battle's
  // picture shown: its command line) and how it ended.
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
    return { stage, how, ended: how !== 'not ended', progress: stage >= 1 };
  }

  const months = ['Jan', 'Feb', 'Mar', 'Apr', 'May', 'Jun', 'Jul', 'Aug', 'Sep', 'Oct', 'Nov', 'Dec'];
  const two = (n) => String(n).padStart(2, '0');
  // When the game began, as its heading says it and the narration names
  // it going on: "13:17" today, "2 Jan 13:17" another day.
  function when(game) {
    const made = /made (\d{4})-(\d\d)-(\d\d) (\d\d:\d\d)/.exec(game.text.slice(0, game.text.indexOf('\n')));
    const d = made ? new Date(Number(made[1]), Number(made[2]) - 1, Number(made[3]))
      : new Date(Date.parse(game.id.slice(0, 24)) || 0);
    const time = made ? made[4] : two(d.getHours()) + ':' + two(d.getMinutes());
    return d.toDateString() === new Date().toDateString() ? time : `${d.getDate()} ${months[d.getMonth()]} ${time}`;
  }
  const stageText = (said) => (said.stage === 0 ? 'before stage 1' : 'stage ' + said.stage);
  function packNeeded(game, pack) {
    return game.pack ? `the picture pack ${game.pack}, which this site does not have`
      : `no picture pack, and this site has the pack ${pack}`;
  }

  // Why the browser keeps nothing, and what is left to the player.
  function notKeptLine(error) {
    const name = error && error.name;
    const why = name === 'QuotaExceededError'
      ? 'the browser\u2019s storage for this site is full (the browser\u2019s settings free it, under site data)'
      : !window.indexedDB || ['InvalidStateError', 'SecurityError', 'UnknownError', 'NotAllowedError'].includes(name)
        ? 'the browser refuses this site its storage (a private window, or the site\u2019s data blocked)'
        : 'the browser could not store it (' + ((error && error.message) || name || 'no reason given') + ')';
    return 'This game is not being kept: ' + why + '. Save recording still keeps it as a file.';
  }
  let notKeptSaid = '';
  function notKept(error) {
    const line = notKeptLine(error);
    if (line === notKeptSaid) return;
    if (notKeptSaid) page.unsay(notKeptSaid);
    notKeptSaid = line;
    page.say(line);
  }
  function keptAgain() {
    if (!notKeptSaid) return;
    page.unsay(notKeptSaid);
    notKeptSaid = '';
  }

  // This tab's game is this tab's alone while the page is shown. A page
  // left lets it go even when the browser keeps it for Back, and is loaded
  // anew when it comes back.
  let letGo = () => {};
  const locked = navigator.locks
    ? new Promise((resolve) => {
      // The page this one replaced, or a tab that looked, may let it go a
      // moment late.
      const signal = typeof AbortSignal.timeout === 'function' ? AbortSignal.timeout(2000) : null;
      navigator.locks.request(lockName(id), signal ? { signal } : { ifAvailable: true }, (lock) => {
        resolve(lock !== null);
        return lock ? new Promise((done) => { letGo = done; }) : null;
      }).catch(() => resolve(false));
    })
    : Promise.resolve(true);
  window.addEventListener('pagehide', () => letGo());
  window.addEventListener('pageshow', (e) => { if (e.persisted) location.reload(); });

  // This tab's game, kept at each wait; one that never reached a command
  // line is removed as it ends.
  let lastText = '';
  let persistence = null;
  let waited = false;  // the game has waited for the player since it started
  page.keep = (ending) => {
    if (!ending) waited = true;
    showContinue();
    let text;
    try {
      text = Module.FS.readFile('/voldram.rec', { encoding: 'utf8' });
    } catch (e) {
      return;  // a recording watched, not taken over
    }
    if (text === lastText) return;
    lastText = text;
    if (ending && !summary(text).progress) {
      forget();
      return;
    }
    if (!persistence && navigator.storage && navigator.storage.persist) {
      persistence = navigator.storage.persist().catch(() => false);
    }
    writing = writing.then(() => Promise.all([database, locked, sitePack])).then(([db, mine, pack]) => {
      if (!mine) return null;
      const t = db.transaction('games', 'readwrite', { durability: 'strict' });
      t.objectStore('games').put({ id, text, at: Date.now(), pack });
      return committed(t).then(() => {
        page.kept = text.length;
        keptAgain();
        prune().catch(() => {});
      });
    }).catch(notKept);
  };
  // This tab's writes one after another, as the game made them.
  let writing = Promise.resolve();
  function forget() {
    const text = lastText;
    writing = writing.then(() => remove([id])).then(() => { page.kept = text.length; }, () => {});
  }
  // Left before a command line: nothing to go on with.
  window.addEventListener('pagehide', () => {
    if (lastText && !summary(lastText).progress) forget();
  });

  // Older games go first, of those that reached a command line; one set
  // aside, or played in a tab now, is never removed.
  async function prune() {
    const held = await heldGames();
    const games = (await allGames()).filter((g) => !g.setAside && summary(g.text).progress);
    await remove(games.slice(limit).map((g) => g.id)
      .filter((gone) => gone !== id && !held.includes(lockName(gone))));
  }

  function save(game) {
    const link = document.createElement('a');
    link.href = URL.createObjectURL(new Blob([game.text], { type: 'text/plain' }));
    link.download = 'voldram-' + game.id.slice(0, 19).replace(/[:T]/g, '-') + '.rec';
    link.click();
    setTimeout(() => URL.revokeObjectURL(link.href), 1000);
  }

  // The list beside "Save recording", each game with what it says, and the
  // game offered to go on with.
  let listed = [];
  let offer = null;
  let waitingLine = '';
  const awaited = new Set();  // games whose tabs this tab waits for
  async function showGames() {
    const held = await heldGames();
    let all = await allGames();
    // Games that never reached a command line, their tabs gone (a crash
    // leaves them).
    if (navigator.locks) {
      const stale = all.filter((g) => g.id !== id && !g.setAside && !summary(g.text).progress &&
        !held.includes(lockName(g.id))).map((g) => g.id);
      await remove(stale);
      all = all.filter((g) => !stale.includes(g.id));
    }
    const pack = await sitePack;
    listed = all.filter((g) => g.id !== id && (g.setAside || summary(g.text).progress)).map((game) => {
      const said = summary(game.text);
      const elsewhere = held.includes(lockName(game.id));
      const otherPack = game.pack !== undefined && game.pack !== pack;
      return { game, said, elsewhere, otherPack, goesOn: !said.ended && !game.setAside && !elsewhere && !otherPack };
    });
    const chosen = list.value;
    list.replaceChildren(...listed.map((g) => {
      const item = document.createElement('option');
      item.value = g.game.id;
      item.textContent = when(g.game) + ': ' + stageText(g.said) + ', ' + g.said.how +
        (g.game.pack ? ', picture pack ' + g.game.pack : '') +
        (g.game.setAside ? ' (set aside)' : '') + (g.elsewhere ? ' (played in another tab)' : '') +
        (g.otherPack ? ' (needs ' + packNeeded(g.game, pack) + ')' : '');
      return item;
    }));
    // A game played in another tab, or by the page this one replaced, whose
    // lock is not let go yet: listed again as soon as it is.
    if (navigator.locks) {
      for (const g of listed.filter((l) => l.elsewhere && !awaited.has(l.game.id))) {
        awaited.add(g.game.id);
        navigator.locks.request(lockName(g.game.id), { mode: 'shared' }, () => {
          awaited.delete(g.game.id);
          showGames().catch(() => {});
        });
      }
    }
    offer = listed.find((g) => g.goesOn) || null;
    // With none to go on with here, the newest unended game is named with
    // what keeps it from going on.
    const waiting = listed.find((g) => !g.said.ended && !g.game.setAside);
    waitingLine = offer || !waiting ? ''
      : waiting.elsewhere ? `A game is kept: ${stageText(waiting.said)}, being played in another tab.`
        : `A game is kept: ${stageText(waiting.said)}, played with ${packNeeded(waiting.game, pack)} now: ` +
          'it stays kept, and goes on where the site has those pictures again.';
    if (listed.some((g) => g.game.id === chosen)) list.value = chosen;
    else if (offer) list.value = offer.game.id;
    list.hidden = listed.length === 0;
    saveKept.hidden = list.hidden;
    showContinue();
  }
  // The game Continue goes on with: the one chosen in the list when it can
  // go on, else the one offered.
  function target() {
    const chosen = listed.find((g) => g.game.id === list.value);
    return chosen && chosen.goesOn ? chosen : offer;
  }
  // Continue and the bar's line at the title, which stand until the player
  // plays on.
  let offerSaid = '';
  function showContinue() {
    const going = target();
    // At the title, or once the game has ended; never in a game going on or watched.
    const between = goingOn === null && !watching && !page.inProgress();
    continueButton.hidden = !between || going === null;
    if (going) continueButton.textContent = 'Continue: ' + stageText(going.said) + ', ' + when(going.game);
    const line = !between || page.ended ? ''
      : going ? `A game is kept: ${stageText(going.said)}. Press F5 or Continue to go on.` : waitingLine;
    if (line === offerSaid) return;
    if (offerSaid) page.unsay(offerSaid);
    offerSaid = line;
    if (line) page.say(line);
  }
  list.addEventListener('change', showContinue);
  saveKept.addEventListener('click', async () => {
    const game = (await allGames()).find((g) => g.id === list.value);
    if (game) save(game);
  });
  // Another tab may have taken a game up or let it go meanwhile.
  document.addEventListener('visibilitychange', () => {
    if (!document.hidden) showGames().catch(() => {});
  });

  function goOn() {
    const going = target();
    if (!going || continueButton.hidden || page.inProgress()) return;
    location.hash = marker.slice(1) + encodeURIComponent(going.game.id);
    location.reload();
  }
  continueButton.addEventListener('click', goOn);

  // F5 is the page's own, as it is the window's: at the title it goes on,
  // in a recording watched it takes over (no reload: the game is kept).
  window.addEventListener('keydown', (e) => {
    if (e.key !== 'F5' || e.ctrlKey || e.altKey || e.metaKey || e.shiftKey) return;
    e.preventDefault();
    if (page.takeOver && page.takeOver()) return;
    goOn();
  }, true);

  // Asked by another tab for this tab's game: this tab says where it is.
  if (channel) {
    channel.addEventListener('message', (e) => {
      if (!e.data || e.data.show !== id) return;
      window.focus();
      page.say('Another tab asked for this game: it is played here.', 'screen');
      if (document.hidden) {
        const title = document.title;
        document.title = 'Voldram: your game is here';
        const back = () => {
          if (document.hidden) return;
          document.title = title;
          document.removeEventListener('visibilitychange', back);
        };
        document.addEventListener('visibilitychange', back);
      }
      channel.postMessage({ shown: id });
    });
  }

  // Why this page's game is a new one, over the title's line.
  const said = sessionStorage.getItem(saidKey);
  sessionStorage.removeItem(saidKey);
  showGames().catch((e) => { if (!watching) notKept(e); })
    .finally(() => { if (said) page.say(said, 'screen'); });

  // Once a game has ended, Continue goes on with another.
  const ended = page.finish.bind(page);
  page.finish = (code, how, line) => {
    ended(code, how, line);
    showContinue();
  };

  if (goingOn === null) return;

  // A new game in place of the one asked for, with the line that says why.
  function newGame(line) {
    sessionStorage.setItem(saidKey, line);
    location.replace(location.pathname + location.search);
  }

  // The game asked for is played in another tab: said, with the way there
  // and a new game here. No game starts in this tab meanwhile.
  function playedElsewhere() {
    document.getElementById('loading').hidden = true;
    const text = document.getElementById('message-text');
    text.textContent = 'This game is being played in another tab of this browser: go on with it ' +
      'there, or begin a new game here.';
    const again = document.getElementById('again');
    again.textContent = 'New game here';
    const there = document.createElement('button');
    there.type = 'button';
    there.id = 'go-to-game';
    there.textContent = 'Go to that tab';
    there.addEventListener('click', async () => {
      // Its tab gone meanwhile: the game goes on here.
      if (!(await heldGames()).includes(lockName(id))) {
        location.reload();
        return;
      }
      if (channel) channel.postMessage({ show: id });
      text.textContent = 'This game is being played in another tab of this browser: its tab ' +
        'has been told, and is titled \u201cVoldram: your game is here\u201d until it is seen. ' +
        'Or begin a new game here.';
    });
    again.before(there);
    document.getElementById('message').classList.add('shown');
    there.focus();
  }

  // Going on: the kept recording in the game's file system before it starts.
  Module.arguments = (Module.arguments || []).concat(['--continue', keptFile]);
  Module.preRun.push(() => {
    Module.addRunDependency('kept');
    Promise.all([allGames(), locked, sitePack]).then(([games, mine, pack]) => {
      const game = games.find((g) => g.id === goingOn);
      if (!game) {
        newGame('The game asked for is not kept in this browser: a new game begins.');
      } else if (!mine) {
        playedElsewhere();
      } else if (game.pack !== undefined && game.pack !== pack) {
        // Kept as it is, for a site with its pictures.
        newGame(`The game of ${when(game)} was played with ${packNeeded(game, pack)}: ` +
          'it stays kept as it is (Save kept game saves it), and a new game begins.');
      } else {
        Module.FS.writeFile(keptFile, game.text);
        Module.removeRunDependency('kept');
      }
    }, (e) => newGame(notKeptLine(e)));
  });

  // A kept game that does not play again here (damaged, or of another
  // program) is set aside under a new name, and a new game begins.
  const finish = page.finish.bind(page);
  page.finish = (code, how, line) => {
    // Stopped before its first wait for the player: in the kept events.
    if (code !== 3 || waited) {
      finish(code, how, line);
      return;
    }
    // Over: leaving asks nothing.
    page.ended = true;
    (async () => {
      const game = (await allGames()).find((g) => g.id === goingOn);
      const db = await database;
      const t = db.transaction('games', 'readwrite');
      if (game) {
        t.objectStore('games').put({ ...game, id: game.id + '-set-aside', setAside: true });
        t.objectStore('games').delete(game.id);
      }
      await committed(t).catch(() => {});
      newGame('The kept game cannot go on (' + (page.reports[page.reports.length - 1] || line) +
        '): it is set aside in the list of kept games, where Save kept game saves it, and a new game begins.');
    })();
  };
})();
