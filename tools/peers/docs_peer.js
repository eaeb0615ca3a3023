// Docs peer, one request per run: reads a JSON file (argv[2]) and prints the answer.
//   {"cmd": "surligner", "cas": [{"code", "langage"|null}]}
//     → per case highlight.js's relevance and its tokens [[text, "outer>inner classes"]]
//   {"cmd": "prosemirror", "update": base64 yjs state, "pm": ProseMirror JSON}
//     → {"lu": y-prosemirror's reading of the state's "default" fragment, "attendu": the
//        given JSON with its defaults, "ecrit": base64 state of the JSON written by y-prosemirror}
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

// The docs schema: node and mark types with the default attributes the editor's model uses.
function schemaDocs () {
  const { Schema } = require('prosemirror-model')
  const a = (o) => Object.fromEntries(Object.entries(o).map(([k, v]) => [k, { default: v }]))
  const blocs = { content: 'inline*', group: 'block' }
  const cellule = { content: 'block+', attrs: a({ colspan: 1, rowspan: 1, colwidth: null }) }
  const nodes = {
    doc: { content: 'block+' },
    paragraph: { ...blocs, attrs: a({ lineHeight: null, textAlign: 'left' }) },
    heading: { ...blocs, attrs: a({ lineHeight: null, textAlign: 'left', level: 1 }) },
    codeBlock: { content: 'text*', marks: '', group: 'block', code: true, attrs: a({ language: null }) },
    blockquote: { content: 'block+', group: 'block' },
    bulletList: { content: 'listItem+', group: 'block' },
    orderedList: { content: 'listItem+', group: 'block', attrs: a({ start: 1 }) },
    listItem: { content: 'block+' },
    taskList: { content: 'taskItem+', group: 'block' },
    taskItem: { content: 'block+', attrs: a({ checked: false }) },
    table: { content: 'tableRow+', group: 'block' },
    tableRow: { content: '(tableCell | tableHeader)+' },
    tableCell: cellule,
    tableHeader: cellule,
    image: { group: 'block', atom: true, attrs: a({ src: null, alt: null, title: null, width: null, height: null, align: 'left', wrap: null }) },
    mermaid: { group: 'block', atom: true, attrs: a({ code: '', theme: 'brivo' }) },
    pageBreak: { group: 'block', atom: true },
    horizontalRule: { group: 'block', atom: true },
    text: { group: 'inline' }
  }
  const marks = {
    link: { attrs: a({ href: null, target: '_blank', rel: 'noopener noreferrer nofollow', class: null }) },
    textStyle: { attrs: a({ color: null, fontFamily: null, fontSize: null, fontWeight: null }) },
    bold: {},
    italic: {},
    underline: {},
    strike: {},
    code: {},
    highlight: { attrs: a({ color: null }) },
    subscript: {},
    superscript: {},
    comment: { attrs: a({ id: null }), excludes: '' }
  }
  return new Schema({ nodes, marks })
}

const commandes = {
  prosemirror (req) {
    const Y = require('yjs')
    const yp = require('y-prosemirror')
    const schema = schemaDocs()
    const doc = new Y.Doc()
    Y.applyUpdate(doc, Buffer.from(req.update, 'base64'))
    const lu = yp.yXmlFragmentToProseMirrorRootNode(doc.getXmlFragment('default'), schema)
    lu.check()
    const ecrit = yp.prosemirrorJSONToYDoc(schema, req.pm, 'default')
    return {
      lu: lu.toJSON(),
      attendu: schema.nodeFromJSON(req.pm).toJSON(),
      ecrit: Buffer.from(Y.encodeStateAsUpdate(ecrit)).toString('base64')
    }
  },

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
