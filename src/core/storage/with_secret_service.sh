#!/bin/sh
# Runs a program in the current D-Bus session with an unlocked gnome-keyring whose files live in
# a throw-away folder. Waits until the Secret Service owns its name and its login collection is
# unlocked: asking for the service earlier would start a second, locked daemon.
set -u
d=$(mktemp -d)
export XDG_DATA_HOME="$d"
printf x | gnome-keyring-daemon --unlock --components=secrets >/dev/null

ready() {
  dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
    org.freedesktop.DBus.NameHasOwner string:org.freedesktop.secrets 2>/dev/null |
    grep -q 'boolean true' &&
  dbus-send --session --print-reply --dest=org.freedesktop.secrets \
    /org/freedesktop/secrets/collection/login org.freedesktop.DBus.Properties.Get \
    string:org.freedesktop.Secret.Collection string:Locked 2>/dev/null |
    grep -q 'boolean false'
}
i=0
until ready; do
  i=$((i + 1))
  if [ "$i" -ge 400 ]; then echo "the Secret Service did not start" >&2; rm -rf "$d"; exit 1; fi
  sleep 0.05
done

"$@"
rc=$?
rm -rf "$d"
exit "$rc"
