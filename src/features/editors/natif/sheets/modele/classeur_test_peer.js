// Reads a base64 update on stdin, applies it to a yjs document, prints the workbook roots
// as yjs reads them, then answers with an update that renames the sheets, writes two cells
// and deletes one.
const Y = require('yjs')

let input = ''
process.stdin.on('data', (chunk) => { input += chunk })
process.stdin.on('end', () => {
  const doc = new Y.Doc()
  Y.applyUpdate(doc, Buffer.from(input.trim(), 'base64'))
  const before = Y.encodeStateVector(doc)
  const meta = doc.getMap('meta')
  const cells = doc.getMap('cells')
  const read = { meta: meta.toJSON(), cells: cells.toJSON() }
  doc.transact(() => {
    meta.set('__meta__', {
      sheets: [
        { id: 'v:2', name: 'Ventes', order: 1, status: 1, row: 200, column: 8, images: [], config: { rowhidden: { 3: 0 } } },
        { id: 'sheet1', name: 'Achats', order: 0, status: 0, row: 1000, column: 26, images: [], config: {} }
      ]
    })
    cells.set('c:v:2:0:0', { v: 2, m: '2', ct: { fa: 'General', t: 'n' } })
    cells.set('c:v:2:1:0', { f: '=A1*3+Achats!B1' })
    cells.delete('c:sheet1:0:0')
  })
  const reply = Buffer.from(Y.encodeStateAsUpdate(doc, before)).toString('base64')
  process.stdout.write(JSON.stringify({ read, reply }))
})
