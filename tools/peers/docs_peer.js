// Docs peer, one request per run: reads a JSON file (argv[2]) and prints the answer.
//   {"cmd": "surligner", "cas": [{"code", "langage"|null}]}
//     → per case highlight.js's relevance and its tokens [[text, "outer>inner classes"]]
'use strict'
const fs = require('fs')

function hljsCommun () {
  const hljs = require('highlight.js/lib/common')
  hljs.registerLanguage('dart', require('highlight.js/lib/languages/dart'))
  return hljs
}

function classe (scope) {
  if (!scope) return ''
  if (scope.startsWith('language:')) return scope.replace('language:', 'language-')
  const p = scope.split('.')
  return [p[0], ...p.slice(1).map((x, i) => x + '_'.repeat(i + 1))].join(' ')
}

function jetons (noeud, chemin, out) {
  for (const e of noeud.children) {
    if (typeof e === 'string') {
      const k = chemin.filter(Boolean).join('>')
      const dernier = out[out.length - 1]
      if (dernier && dernier[1] === k) dernier[0] += e
      else if (e) out.push([e, k])
    } else {
      jetons(e, [...chemin, classe(e.scope)], out)
    }
  }
  return out
}

const commandes = {
  surligner (req) {
    const hljs = hljsCommun()
    return req.cas.map(({ code, langage }) => {
      try {
        const r = langage === null
          ? hljs.highlightAuto(code)
          : hljs.highlight(code, { language: langage, ignoreIllegals: true })
        return { r: r.relevance, jetons: jetons(r._emitter.rootNode, [], []) }
      } catch (e) {
        return { erreur: String(e.message) }
      }
    })
  }
}

const req = JSON.parse(fs.readFileSync(process.argv[2], 'utf8'))
process.stdout.write(JSON.stringify(commandes[req.cmd](req)))
