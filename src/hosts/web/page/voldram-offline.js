// The page as an app: the service worker (service-worker.js) keeps the whole
// site for play without the network. Registered once the page has loaded,
// so that its own fetches go first. A plain http:// page other than
// localhost gets no worker and simply plays online.
'use strict';

if ('serviceWorker' in navigator && window.isSecureContext) {
  window.addEventListener('load', () => {
    navigator.serviceWorker.register('service-worker.js').catch((e) => {
      console.warn(`no offline copy: ${e.message}`);
    });
  });
}
