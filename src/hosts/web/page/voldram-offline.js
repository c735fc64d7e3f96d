// The page as an app: the service worker (service-worker.js) keeps the whole
// site for play without the network. Registered once the page has loaded,
// so that its own fetches go first; its script is always asked of the
// server, never of the browser's cache, so that a new build is seen at the
// next visit whatever caching the host asks for. A plain http:// page other
// than localhost gets no worker and simply plays online.
'use strict';

if ('serviceWorker' in navigator && window.isSecureContext) {
  window.addEventListener('load', () => {
    navigator.serviceWorker.register('service-worker.js', { updateViaCache: 'none' }).catch((e) => {
      console.warn(`no offline copy: ${e.message}`);
    });
  });
}
