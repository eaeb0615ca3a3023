// Adapts the bundle to Qt's script engine (Qt 6.4):
// - its regular expressions know no Unicode property classes: letters become the ranges of XML
//   name characters (the ranges highlight.js used before);
// - with the "u" flag they miss escaped characters such as \): grammars drop the flag;
// - the source of /\// reads "\\/", which breaks every grammar built from sources: an escaped
//   slash is written \x2f instead;
// - object literals take `__proto__: null` for an own property: it is left out;
// - its sort leaves some arrays unsorted (after an unshift) and is not stable: a stable merge
//   sort replaces it, as browsers' sort is.
'use strict'
const fs = require('fs')
const fichier = process.argv[2]
const lettres = 'A-Za-z\\u00C0-\\u00D6\\u00D8-\\u00F6\\u00F8-\\u02FF\\u0370-\\u037D\\u037F-\\u1FFF' +
  '\\u200C-\\u200D\\u2070-\\u218F\\u2C00-\\u2FEF\\u3001-\\uD7FF\\uF900-\\uFDCF\\uFDF0-\\uFFFD'
const suite = '0-9_\\u00B7\\u0300-\\u036F\\u203F-\\u2040'
let s = fs.readFileSync(fichier, 'utf8')
s = s.split('__proto__:null,').join('')
s = s.split('\\p{L}').join(lettres) // inside regular expression literals' classes
const dans = (t) => t.split('\\').join('\\\\') // inside string literals
s = s.split('[\\\\p{XID_Start}_]').join('[' + dans(lettres) + '_]')
s = s.split('\\\\p{XID_Continue}*').join('[' + dans(lettres + suite) + ']*')
s = s.replace(/(?<!\\)((?:\\\\)*)\\\//g, '$1\\x2f')
s = s.split('unicodeRegex:!0').join('unicodeRegex:!1')
const tri = `(function () {
  function fusion (a, b, cmp) {
    const out = []
    let i = 0
    let j = 0
    while (i < a.length && j < b.length) out.push(cmp(b[j], a[i]) < 0 ? b[j++] : a[i++])
    while (i < a.length) out.push(a[i++])
    while (j < b.length) out.push(b[j++])
    return out
  }
  function trier (a, cmp) {
    if (a.length < 2) return a
    const m = a.length >> 1
    return fusion(trier(a.slice(0, m), cmp), trier(a.slice(m), cmp), cmp)
  }
  function parDefaut (x, y) { x = String(x); y = String(y); return x < y ? -1 : x > y ? 1 : 0 }
  Object.defineProperty(Array.prototype, 'sort', {
    configurable: true,
    writable: true,
    value: function (cmp) {
      const copie = []
      for (let i = 0; i < this.length; i++) copie.push(this[i])
      const trie = trier(copie, function (x, y) {
        if (x === undefined) return y === undefined ? 0 : 1
        if (y === undefined) return -1
        const r = cmp ? cmp(x, y) : parDefaut(x, y)
        return r > 0 ? 1 : r < 0 ? -1 : 0
      })
      for (let i = 0; i < trie.length; i++) this[i] = trie[i]
      return this
    }
  })
})();
`
s = tri + s
if (/\\p\{|__proto__/.test(s)) throw new Error('bundle keeps constructs Qt cannot run')
fs.writeFileSync(fichier, s)
