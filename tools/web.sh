#!/usr/bin/env bash
# Builds the game's site into build-web/site and serves it at
# http://127.0.0.1:8080/ (or the host and port given) until stopped.
#   bash tools/web.sh [--build-only] [--port N] [--host H]
# The site is static: build-web/site can be put on any web host as it is.
set -euo pipefail
cd "$(dirname "$0")/.."
usage="usage: bash tools/web.sh [--build-only] [--port N] [--host H]"
refuse() {
  echo "tools/web.sh: $1" >&2
  echo "$usage" >&2
  exit 2
}
build_only=false
port=8080
host=127.0.0.1
while [ $# -gt 0 ]; do
  case "$1" in
    --build-only) build_only=true; shift ;;
    --port|--host)
      [ $# -ge 2 ] || refuse "$1 needs a value"
      if [ "$1" = --port ]; then port=$2; else host=$2; fi
      shift 2 ;;
    --port=*) port=${1#--port=}; shift ;;
    --host=*) host=${1#--host=}; shift ;;
    -h|--help) echo "$usage"; exit 0 ;;
    *) refuse "unknown option '$1'" ;;
  esac
done
# A port is a number from 1 to 65535; a host is a name or an address (IPv6
# too), never anything that the server would read as an option of its own.
if ! [[ $port =~ ^[0-9]{1,5}$ ]] || ((10#$port < 1 || 10#$port > 65535)); then
  refuse "the port must be a number from 1 to 65535, not '$port'"
fi
port=$((10#$port))
if ! [[ $host =~ ^[A-Za-z0-9:]([A-Za-z0-9.:-]*[A-Za-z0-9:])?$ ]] || [ ${#host} -gt 253 ]; then
  refuse "the host must be a name or an address such as 127.0.0.1, localhost or ::1, not '$host'"
fi
address=$host
[[ $host == *:* ]] && address="[$host]"
bash tools/install-deps.sh web
source tools/web-env.sh
if ! $build_only; then
  # Said plainly before the build: a port already taken, or a host
  # that is not this machine's.
  if ! why=$(python3 - "$host" "$port" 2>&1 <<'PY'
import socket, sys
host, port = sys.argv[1], int(sys.argv[2])
try:
    info = socket.getaddrinfo(host, port, type=socket.SOCK_STREAM, flags=socket.AI_PASSIVE)[0]
    with socket.socket(info[0], info[1]) as s:
        s.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
        s.bind(info[4])
except OSError as e:
    sys.exit(e.strerror or str(e))
PY
  ); then
    echo "tools/web.sh: cannot serve at http://$address:$port/: $why" >&2
    exit 1
  fi
fi

# The pictures and the tab's icon come from the native build's generators.
native=${VOLDRAM_NATIVE_BUILD:-build}
cmake -S . -B "$native" >/dev/null
cmake --build "$native" -j 4 --target pictures icons
emcmake cmake -S . -B build-web -DCMAKE_BUILD_TYPE=Release \
  -DVOLDRAM_WEB_PICTURES="$(realpath "$native")/pictures" \
  -DVOLDRAM_WEB_ICONS="$(realpath "$native")/icons/web" >/dev/null
cmake --build build-web -j 4
echo "The site: build-web/site"
$build_only && exit 0

case "$host" in
  127.*|localhost|::1) ;;
  *) echo "Note: served on $host, the site can be reached from other machines too." ;;
esac
echo "Serving it at http://$address:$port/ (Ctrl+C stops)"
exec python3 -m http.server "$port" --bind "$host" --directory build-web/site
