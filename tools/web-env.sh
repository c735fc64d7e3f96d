# Sourced by the web scripts: emscripten's tools, run by a node that is not
# Debian's own, find Debian's node modules (acorn and the like) only so.
if [ -z "${NODE_PATH:-}" ] && [ -d /usr/share/nodejs ]; then
  export NODE_PATH=/usr/share/nodejs
fi
