#!/bin/sh
# Runs the host program on an X server of its own, with the screen the GUI tests use, and leaves its
# exit code, output and error output where the caller can read them:
#   run_on_xvfb.sh XVFB_RUN SERVERNUM OUTFILE ERRFILE PROGRAM ARGS...
# A server that fails to start (a display taken by a test started at the same moment) is the
# machine's fault, not the program's: the run is tried again, at most three times. Exits with the
# program's own exit code.
xvfb_run=$1; servernum=$2; out=$3; err=$4; shift 4
tries=3
while :; do
  "$xvfb_run" -n "$servernum" -a -s "-screen 0 1280x1024x24" "$@" > "$out" 2> "$err"
  rc=$?
  tries=$((tries - 1))
  if [ $tries -gt 0 ] && grep -q 'Xvfb failed to start' "$err"; then
    servernum=$((servernum + 5))
    continue
  fi
  break
done
echo "exit code $rc"
echo "--- output"; cat "$out"
echo "--- error output"; cat "$err"
exit $rc
