#!/usr/bin/env bash
# Starts, stops or restarts a Firebird server on loopback for the server test suite.
#   start-firebird.sh start|stop|restart|status
# The server runs as the firebird user; its PID is kept in $VORLAN_FB_PIDFILE.
set -euo pipefail

PIDFILE=${VORLAN_FB_PIDFILE:-/tmp/vorlan-firebird-server.pid}
PORT=3050
PASSWORD=${VORLAN_TEST_PASSWORD:-masterkey}
SERVER=/usr/sbin/firebird
SECURITY_DB=/var/lib/firebird/3.0/system/security3.fdb

port_open() { (exec 3<>"/dev/tcp/127.0.0.1/$PORT") 2>/dev/null; }

running_pid() {
  [ -f "$PIDFILE" ] || return 1
  local pid; pid=$(cat "$PIDFILE")
  kill -0 "$pid" 2>/dev/null && echo "$pid"
}

start() {
  if running_pid >/dev/null; then return 0; fi
  if port_open; then echo "a Firebird server already answers on port $PORT; using it" >&2; return 0; fi
  [ -x "$SERVER" ] || { echo "Firebird server not installed ($SERVER)" >&2; exit 1; }
  mkdir -p /var/run/firebird3.0 && chown firebird:firebird /var/run/firebird3.0
  # The server runs as the firebird user: a root folder closed to other users (as in a freshly
  # unpacked system image) would keep it from loading its libraries.
  if ! setpriv --reuid=firebird --regid=firebird --init-groups true 2>/dev/null; then chmod o+rx /; fi
  # The server binds to "localhost"; a minimal system may have no hosts entry for it.
  if ! getent hosts localhost >/dev/null 2>&1; then echo "127.0.0.1 localhost" >>/etc/hosts; fi
  # The test suite logs in as SYSDBA with a known password; set it while the server is down.
  if [ -f "$SECURITY_DB" ]; then
    echo "create or alter user sysdba password '$PASSWORD' using plugin Srp; commit;" |
      env -u FIREBIRD setpriv --reuid=firebird --regid=firebird --init-groups \
        isql-fb -q -user sysdba "$SECURITY_DB" >/dev/null 2>&1 || true
  fi
  env -u FIREBIRD -u FIREBIRD_LOCK setpriv --reuid=firebird --regid=firebird --init-groups "$SERVER" \
    >/tmp/vorlan-firebird-server.log 2>&1 &
  echo $! >"$PIDFILE"
  for _ in $(seq 1 100); do
    port_open && return 0
    sleep 0.1
  done
  echo "Firebird server did not start:" >&2
  cat /tmp/vorlan-firebird-server.log >&2 || true
  exit 1
}

stop() {
  local pid
  pid=$(running_pid) || { rm -f "$PIDFILE"; return 0; }
  kill -TERM "$pid" 2>/dev/null || true
  for _ in $(seq 1 100); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  kill -KILL "$pid" 2>/dev/null || true
  rm -f "$PIDFILE"
}

case "${1:-start}" in
  start) start ;;
  stop) stop ;;
  restart)
    # Only a server started by this script can be restarted.
    if ! running_pid >/dev/null; then echo "the running server was not started here" >&2; exit 3; fi
    stop; start ;;
  status) running_pid || { echo "not running"; exit 1; } ;;
  *) echo "usage: $0 start|stop|restart|status" >&2; exit 2 ;;
esac
