#!/usr/bin/env bash
# Compiler launcher: runs the rest of its arguments (ccache, then the compiler, or the compiler
# alone). A precompiled header (-o *.gch) is never rewritten in place: the previous file is
# unlinked first and the new one written beside it, then renamed over it. g++ reads a
# precompiled header through mmap; a compile still reading one that is truncated under it dies
# with "internal compiler error: Bus error". Unlinking first also keeps ccache from taking the
# previous header as an input of the new one, which made every rebuild of it a cache miss.
set -u
out=""
prev=""
for arg in "$@"; do
  [ "$prev" = "-o" ] && out="$arg"
  prev="$arg"
done
case "$out" in
  *.gch) ;;
  *) exec "$@" ;;
esac

tmp="$out.$$.tmp"
args=()
prev=""
for arg in "$@"; do
  if [ "$prev" = "-o" ]; then args+=("$tmp"); else args+=("$arg"); fi
  prev="$arg"
done
rm -f "$out" "$tmp"
"${args[@]}"
rc=$?
if [ $rc -eq 0 ]; then
  mv -f "$tmp" "$out" || rc=$?
fi
rm -f "$tmp"
exit $rc
