# The fuzz scripts' options, sourced by each: [SECONDS] [--jobs N] [--keep DIR].
# Sets seconds (30 unless given), jobs (1) and keep (the folder that keeps
# the new inputs, "" for none).
seconds=30
jobs=1
keep=""
while [ $# -gt 0 ]; do
  case "$1" in
    --jobs) jobs=$2; shift 2 ;;
    --keep) keep=$2; shift 2 ;;
    [0-9]*) seconds=$1; shift ;;
    *) echo "usage: $0 [SECONDS] [--jobs N] [--keep DIR]" >&2; exit 2 ;;
  esac
done
