#!/bin/sh
# Rebuilds highlight.min.js (a script defining `hljs`) from the pinned highlight.js of
# tools/peers (npm ci there first).
set -e
ici=$(cd "$(dirname "$0")" && pwd)
peers=$(cd "$ici/../../../../../../../tools/peers" && pwd)
NODE_PATH="$peers/node_modules" "$peers/node_modules/.bin/esbuild" "$ici/entree.js" --bundle \
  --format=iife --global-name=hljs --target=es2016 --minify --legal-comments=none \
  --log-level=warning --outfile="$ici/highlight.min.js"
node "$ici/adapter.js" "$ici/highlight.min.js"
cp "$peers/node_modules/highlight.js/LICENSE" "$ici/LICENSE"
