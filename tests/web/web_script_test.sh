#!/usr/bin/env bash
# tools/web.sh refuses a bad port or host, and an unknown option, before it
# installs or builds anything, with status 2 and a line saying why.
#   web_script_test.sh SOURCE_DIR
set -euo pipefail
script=$(realpath "$1")/tools/web.sh
export PATH=/usr/bin:/bin
failed=0
refused() {
  local want=$1
  shift
  local err status=0
  err=$(bash "$script" "$@" 2>&1 >/dev/null) || status=$?
  if [ "$status" != 2 ] || ! grep -q -- "$want" <<<"$err" || ! grep -q '^usage:' <<<"$err"; then
    echo "FAIL: web.sh $* gave status $status and '$err', not 2 and '$want'"
    failed=1
  fi
}
for port in 0 65536 99999 abc -1 8080x 1e3 '' ' 80' '80;id'; do
  refused "the port must be a number from 1 to 65535, not '$port'" --port "$port"
  refused "the port must be a number from 1 to 65535, not '$port'" "--port=$port"
done
for host in -h --bind '' 'a b' 'a;id' 'a/b' '$(id)' "$(printf 'a%.0s' {1..254})"; do
  refused "the host must be a name or an address" --host "$host"
done
refused "--port needs a value" --port
refused "--host needs a value" --build-only --host
refused "unknown option '--serve'" --serve
refused "unknown option '8080'" 8080
out=$(bash "$script" --help)
[[ $out == usage:* ]] || { echo "FAIL: --help said '$out'"; failed=1; }
[ "$failed" = 0 ] && echo "web.sh refused every bad value"
exit "$failed"
