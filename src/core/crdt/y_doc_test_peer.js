// Reads a base64 update on stdin, applies it to a yjs document, prints what yjs reads, then
// answers with an update of its own made on top of it.
const Y = require('yjs')

let input = ''
process.stdin.on('data', (chunk) => { input += chunk })
process.stdin.on('end', () => {
  const doc = new Y.Doc()
  Y.applyUpdate(doc, Buffer.from(input.trim(), 'base64'))
  const before = Y.encodeStateVector(doc)
  const read = {
    meta: doc.getMap('meta').toJSON(),
    slides: doc.getArray('slides').toJSON(),
    xml: doc.getXmlFragment('default').toString()
  }
  doc.getMap('meta').set('depuis', 'yjs')
  doc.getArray('slides').insert(0, ['premiere'])
  const reply = Buffer.from(Y.encodeStateAsUpdate(doc, before)).toString('base64')
  process.stdout.write(JSON.stringify({ read, reply }))
})
