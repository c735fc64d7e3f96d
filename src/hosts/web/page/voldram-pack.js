// The site's picture pack: the GIF files that pack/pictures.txt names (one a
// line; '#' starts a comment), fetched from pack/ beside pictures/ and put
// into the game's folder pack/, whose pictures the game shows in place of
// its own of the same names. Loaded after voldram-page.js, before the game.
(() => {
  // Without the page's script there is no game to give a pack to.
  if (typeof Module !== 'object') return;
  // A plain picture name: nothing outside pack/ is ever asked for.
  const plain = /^[A-Za-z0-9_-]+\.gif$/i;
  let named = null;
  // The pack's name ("# pack NAME"), '' for none: kept with each game.
  Module.page.packName = new Promise((resolve) => { named = resolve; });
  const listed = voldramEarly.pack.then(async (r) => {
    if (!r.ok) {
      named('');
      return [];
    }
    const text = await r.text();
    const name = /^# pack (.+)$/m.exec(text);
    named(name ? name[1].trim() : '');
    const names = text.split('\n').map((l) => l.replace(/#.*/, '').trim())
      .filter((n) => plain.test(n));
    const files = await Promise.all(names.map(async (name) => {
      const p = await fetch(voldramFile('pack/' + encodeURIComponent(name)));
      return p.ok ? [name, new Uint8Array(await p.arrayBuffer())] : null;
    }));
    return files.filter((f) => f);
  }).catch((e) => {
    named('');
    // Kept as a rejection until the game starts, it would count as unhandled.
    console.warn('The picture pack could not be loaded: ' + e.message);
    return [];
  });
  Module.preRun.push(() => {
    Module.addRunDependency('pack');
    const done = (files) => {
      Module.FS.mkdir('pack');
      for (const [name, data] of files) Module.FS.writeFile('pack/' + name, data);
      Module.removeRunDependency('pack');
    };
    listed.then(done);
  });
})();
