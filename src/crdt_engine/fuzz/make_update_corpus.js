// Writes the seed updates of the update fuzz target made by yjs:
//   NODE_PATH=tools/peers/node_modules node src/crdt_engine/fuzz/make_update_corpus.js <dir>
// Each scenario writes its updates one by one and the final state; the engine's own seeds come
// from crdt_update_seeds.
'use strict'
const fs = require('fs')
const path = require('path')
const Y = require('yjs')

const dir = process.argv[2]
const write = (name, bytes) => fs.writeFileSync(path.join(dir, 'yjs_' + name + '.bin'), bytes)

function scenario (name, client, edits) {
  const doc = new Y.Doc()
  doc.clientID = client
  const updates = []
  doc.on('update', (u) => updates.push(u))
  for (const edit of edits) doc.transact(() => edit(doc))
  updates.forEach((u, i) => write(name + '_' + i, u))
  write(name + '_state', Y.encodeStateAsUpdate(doc))
  return doc
}

scenario('formatted_text', 7, [
  (d) => { const t = new Y.XmlText(); d.getXmlFragment('x').insert(0, [new Y.XmlElement('p')]); d.getXmlFragment('x').get(0).insert(0, [t]); t.insert(0, 'bonjour 😀 le monde') },
  (d) => d.getXmlFragment('x').get(0).get(0).format(2, 5, { bold: true, color: '#f00' }),
  (d) => d.getXmlFragment('x').get(0).get(0).delete(4, 6),
  (d) => d.getXmlFragment('x').get(0).setAttribute('level', 2)
])
scenario('values', 9, [
  (d) => { d.getMap('m').set('k', { a: [1, 2.5, -3, 'é', null, true], b: { c: 2 ** 40 } }); d.getArray('a').insert(0, [1, 'deux', new Uint8Array([3, 4])]) },
  (d) => { d.getArray('a').delete(1, 1); d.getMap('m').delete('k') },
  (d) => d.getText('t').insert(0, 'texte simple')
])
scenario('nested_types', 11, [
  (d) => { const inner = new Y.Map(); d.getMap('m').set('k', inner); inner.set('k', new Y.Array()) },
  (d) => d.getMap('m').get('k').get('k').insert(0, [new Y.Map(), new Y.Text('x')]),
  (d) => d.getMap('m').set('k', 'remplacé')
])
// Two clients, one waiting for the other's first update.
const a = scenario('peer_a', 21, [(d) => d.getArray('a').insert(0, ['a0']), (d) => d.getArray('a').insert(1, ['a1'])])
const b = new Y.Doc()
b.clientID = 22
Y.applyUpdate(b, Y.encodeStateAsUpdate(a))
const fromB = []
b.on('update', (u) => fromB.push(u))
b.transact(() => b.getArray('a').insert(1, ['b0']))
write('peer_b_0', fromB[0])
write('merged', Y.mergeUpdates([Y.encodeStateAsUpdate(a), fromB[0]]))
