#!/usr/bin/env bash
# A print spooler of its own for the tests: cupsd on a private socket under DIR with one
# cups-pdf queue, so that the default route pdf|lp can be followed to the PDF it becomes
# (cups-pdf writes it to ~/PDF of the job's user). The queue converts with poppler's pdftops,
# which keeps the text readable for pdftotext, and names each file after the title the job was
# given (TitlePref=1: the title of lp -t, not the %%Title of the PostScript that pdftops made,
# which would name every file after the user and "PDF").
#   scripts/test_spooler.sh start DIR QUEUE   prints the socket for CUPS_SERVER; status 77 when
#                                             cupsd or cups-pdf is missing or cupsd cannot start
#   scripts/test_spooler.sh stop DIR
set -euo pipefail

action="$1" dir="$2"
case "$action" in
  start)
    queue="$3"
    command -v cupsd >/dev/null && command -v lpadmin >/dev/null &&
      [ -x /usr/lib/cups/backend/cups-pdf ] || { echo "cupsd oder cups-pdf fehlt" >&2; exit 77; }
    mkdir -p "$dir"/{spool,cache,state,log,tmp}
    # The filters run as the spooler's own user: they need the folder and its temporary files.
    chmod 0755 "$dir"
    chmod 1777 "$dir/tmp"
    cat >"$dir/cupsd.conf" <<CONF
Listen $dir/cups.sock
LogLevel warn
WebInterface No
Browsing No
<Location />
  Order allow,deny
  Allow all
</Location>
<Policy default>
  <Limit All>
    Order deny,allow
  </Limit>
</Policy>
CONF
    cat >"$dir/cups-files.conf" <<CONF
ServerRoot $dir
RequestRoot $dir/spool
CacheDir $dir/cache
StateDir $dir/state
TempDir $dir/tmp
ErrorLog $dir/log/error_log
AccessLog $dir/log/access_log
PageLog $dir/log/page_log
FileDevice Yes
CONF
    # In the foreground of a session of its own, so that stop ends exactly this daemon.
    setsid cupsd -f -c "$dir/cupsd.conf" -s "$dir/cups-files.conf" \
      </dev/null >"$dir/log/cupsd.out" 2>&1 &
    echo $! >"$dir/cupsd.pid"
    for _ in $(seq 50); do [ -S "$dir/cups.sock" ] && break; sleep 0.1; done
    if [ ! -S "$dir/cups.sock" ]; then
      echo "cupsd startet nicht: $(tail -n 3 "$dir/log/cupsd.out" "$dir/log/error_log" 2>/dev/null)" >&2
      "$0" stop "$dir"
      exit 77
    fi
    if ! CUPS_SERVER="$dir/cups.sock" lpadmin -p "$queue" -v cups-pdf:/ \
      -P /usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd -o pdftops-renderer-default=pdftops -o TitlePref=1 -E \
      2>"$dir/log/lpadmin"; then
      echo "die Warteschlange lässt sich nicht anlegen: $(cat "$dir/log/lpadmin")" >&2
      "$0" stop "$dir"
      exit 77
    fi
    echo "$dir/cups.sock"
    ;;
  stop)
    if [ -f "$dir/cupsd.pid" ]; then
      kill "$(cat "$dir/cupsd.pid")" 2>/dev/null || true
      rm -f "$dir/cupsd.pid"
    fi
    ;;
esac
