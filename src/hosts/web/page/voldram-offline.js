// The page as an app: the service worker (service-worker.js) keeps the whole
// site for play without the network. Registered once the page has loaded,
// so that its own fetches go first; its script is always asked of the
// server, never of the browser's cache, so that a new build is seen at the
// next visit whatever caching the host asks for. A plain http:// page other
// than localhost gets no worker and simply plays online.
'use strict';

(function () {
  const worker = 'serviceWorker' in navigator && window.isSecureContext;
  window.addEventListener('load', () => {
    if (worker) {
      navigator.serviceWorker.register('service-worker.js', { updateViaCache: 'none' }).catch((e) => {
        console.warn(`no offline copy: ${e.message}`);
      });
    }
    // A page no worker has answered may be the browser's old copy: the
    // server's own names the build, and another build is loaded whole
    // (once a visit, should the server keep changing).
    if (worker && navigator.serviceWorker.controller) return;
    fetch(location.pathname + location.search, { cache: 'no-cache' })
      .then((r) => (r.ok ? r.text() : ''))
      .then((text) => {
        const served = (/const voldramBuild = '([^']*)'/.exec(text) || [])[1];
        const tried = sessionStorage.getItem('voldram.reloadedFor');
        if (!served || served === voldramBuild || tried === served) return;
        sessionStorage.setItem('voldram.reloadedFor', served);
        location.reload();
      })
      .catch(() => { /* offline or no storage: this build plays */ });
  });
})();
