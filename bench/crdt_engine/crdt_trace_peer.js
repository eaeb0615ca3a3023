// Replays an editing trace with yjs or ywasm, one transaction per edit, and prints the time,
// the encoded size of the final document and the memory it took, as one JSON line.
'use strict'
const fs = require('fs')
const zlib = require('zlib')

const [lib, tracePath] = process.argv.slice(2)
let trace = JSON.parse(zlib.gunzipSync(fs.readFileSync(tracePath)))
const edits = []
for (const txn of trace.txns) for (const p of txn.patches) edits.push(p)
const endContent = trace.endContent
trace = null

// Twice: buffers of the parsed file are released by the finalisers of the first pass.
global.gc()
global.gc()
const before = process.memoryUsage()
let encode
const start = process.hrtime.bigint()
if (lib === 'yjs') {
  const Y = require('yjs')
  const doc = new Y.Doc()
  doc.clientID = 1
  const text = doc.getText('text')
  for (const [pos, del, ins] of edits) {
    doc.transact(() => {
      if (del) text.delete(pos, del)
      if (ins) text.insert(pos, ins)
    })
  }
  encode = () => ({ update: Y.encodeStateAsUpdate(doc), content: text.toString() })
} else {
  const Y = require('ywasm')
  const doc = new Y.YDoc({ clientID: 1 })
  const text = doc.getText('text')
  for (const [pos, del, ins] of edits) {
    const txn = doc.beginTransaction()
    try {
      if (del) text.delete(pos, del, txn)
      if (ins) text.insert(pos, ins, undefined, txn)
    } finally {
      txn.free()
    }
  }
  encode = () => ({ update: Y.encodeStateAsUpdate(doc), content: text.toString() })
}
const ms = Number(process.hrtime.bigint() - start) / 1e6
global.gc()
global.gc()
const after = process.memoryUsage()
const { update, content } = encode()
process.stdout.write(JSON.stringify({
  ms,
  edits: edits.length,
  bytes: update.length,
  memory: (after.heapUsed - before.heapUsed) + (after.external - before.external),
  rss: after.rss - before.rss,
  correct: content === endContent
}) + '\n')
