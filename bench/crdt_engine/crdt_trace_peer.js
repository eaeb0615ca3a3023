// Runs the engine benchmarks' scenarios with yjs or ywasm and prints one JSON line of
// timings (milliseconds, median of the repetitions) and sizes.
//
//   node crdt_trace_peer.js <yjs|ywasm> replay <trace.json.gz> <out-dir> <repetitions> <merge-count>
//     replays the trace (one transaction per edit, updates captured), then times applying the
//     final state as one update to a new document, encoding it, and merging the first
//     <merge-count> captured updates; writes final.bin and merged.bin to <out-dir>.
//   node crdt_trace_peer.js <yjs|ywasm> undo <paste-bytes> <repetitions>
//     times undoing one paste of that many characters.
//   node crdt_trace_peer.js yjs xml <trace.json.gz> <out-dir>
//     replays the trace on the documents editor's layout: the XML text at position 0 of the
//     XML root "default", one transaction per edit, updates taken every 1,000 edits; writes
//     final.bin to <out-dir>.
'use strict'
const fs = require('fs')
const path = require('path')
const zlib = require('zlib')

const [lib, mode, ...rest] = process.argv.slice(2)
const isYjs = lib === 'yjs'
const Y = require(isYjs ? 'yjs' : 'ywasm')

function gc () {
  // Twice: buffers are released by the finalisers of the first pass.
  global.gc()
  global.gc()
}

function heap () {
  gc()
  const m = process.memoryUsage()
  return m.heapUsed + m.external
}

function median (list) {
  const sorted = [...list].sort((a, b) => a - b)
  return sorted[Math.floor(sorted.length / 2)]
}

function timeIt (repetitions, fn) {
  const times = []
  let result
  for (let i = 0; i < repetitions; ++i) {
    const start = process.hrtime.bigint()
    result = fn()
    times.push(Number(process.hrtime.bigint() - start) / 1e6)
  }
  return { ms: median(times), result }
}

// Client 1 edits; documents that receive its updates are client 2.
function newDoc (clientID = 1) {
  if (isYjs) {
    const doc = new Y.Doc()
    doc.clientID = clientID
    return doc
  }
  return new Y.YDoc({ clientID })
}

// One transaction: yjs through doc.transact, ywasm through an explicit transaction.
function transact (doc, body) {
  if (isYjs) return doc.transact(body)
  const txn = doc.beginTransaction()
  try {
    body(txn)
  } finally {
    txn.free()
  }
}

function insert (text, pos, chunk, txn) {
  if (isYjs) text.insert(pos, chunk)
  else text.insert(pos, chunk, undefined, txn)
}

function remove (text, pos, len, txn) {
  if (isYjs) text.delete(pos, len)
  else text.delete(pos, len, txn)
}

function onUpdate (doc, fn) {
  if (isYjs) doc.on('update', fn)
  else doc.onUpdate(fn)
}

function replay () {
  const [tracePath, outDir, repetitionsText, mergeCountText] = rest
  const repetitions = Number(repetitionsText)
  const mergeCount = Number(mergeCountText)
  let trace = JSON.parse(zlib.gunzipSync(fs.readFileSync(tracePath)))
  const edits = []
  for (const txn of trace.txns) for (const p of txn.patches) edits.push(p)
  const endContent = trace.endContent
  trace = null

  const updates = []
  gc()
  const wasmBefore = isYjs ? 0 : Y.__wasm.memory.buffer.byteLength
  let doc = newDoc()
  let text = doc.getText('text')
  onUpdate(doc, (u) => updates.push(u))
  const start = process.hrtime.bigint()
  for (const [pos, del, ins] of edits) {
    transact(doc, (txn) => {
      if (del) remove(text, pos, del, txn)
      if (ins) insert(text, pos, ins, txn)
    })
  }
  const replayMs = Number(process.hrtime.bigint() - start) / 1e6
  const correct = text.toString() === endContent

  const encode = timeIt(repetitions, () => Y.encodeStateAsUpdate(doc))
  const final = encode.result
  const withDoc = heap()
  // yjs: what the collector frees with the document. ywasm: how much the WebAssembly memory
  // grew during the replay (it never shrinks; allocator slack included).
  let memory
  if (isYjs) {
    text = null
    doc = null
    memory = withDoc - heap()
  } else {
    memory = Y.__wasm.memory.buffer.byteLength - wasmBefore
    doc.free()
  }

  const apply = timeIt(repetitions, () => {
    const fresh = newDoc(2)
    Y.applyUpdate(fresh, final, null)
    const ok = fresh.getText('text').toString() === endContent
    if (!isYjs) fresh.free()
    return ok
  })

  // ywasm has no update merging: the nearest it offers is applying the updates to a new
  // document in one transaction and encoding that.
  const small = updates.slice(0, mergeCount)
  const merge = timeIt(repetitions, () => {
    if (isYjs) return Y.mergeUpdates(small)
    const fresh = newDoc(2)
    transact(fresh, (txn) => { for (const u of small) txn.applyV1(u) })
    const out = Y.encodeStateAsUpdate(fresh)
    fresh.free()
    return out
  })

  fs.writeFileSync(path.join(outDir, 'final.bin'), final)
  fs.writeFileSync(path.join(outDir, 'merged.bin'), merge.result)
  return {
    edits: edits.length,
    chars: endContent.length,
    updates: updates.length,
    replay_ms: replayMs,
    apply_ms: apply.ms,
    apply_correct: apply.result,
    encode_ms: encode.ms,
    encoded_bytes: final.byteLength,
    merge_ms: merge.ms,
    memory,
    correct
  }
}

function readEdits (tracePath) {
  const trace = JSON.parse(zlib.gunzipSync(fs.readFileSync(tracePath)))
  const edits = []
  for (const txn of trace.txns) for (const p of txn.patches) edits.push(p)
  return { edits, endContent: trace.endContent }
}

function xmlReplay () {
  const [tracePath, outDir] = rest
  const { edits, endContent } = readEdits(tracePath)
  gc()
  const doc = newDoc()
  let updates = []
  let taken = 0
  onUpdate(doc, (u) => updates.push(u))
  const start = process.hrtime.bigint()
  const text = new Y.XmlText()
  doc.transact(() => doc.getXmlFragment('default').insert(0, [text]))
  edits.forEach(([pos, del, ins], i) => {
    doc.transact(() => {
      if (del) text.delete(pos, del)
      if (ins) text.insert(pos, ins)
    })
    if ((i + 1) % 1000 === 0) {
      taken += updates.length
      updates = []
    }
  })
  taken += updates.length
  updates = []
  const replayMs = Number(process.hrtime.bigint() - start) / 1e6
  fs.writeFileSync(path.join(outDir, 'final.bin'), Y.encodeStateAsUpdate(doc))
  return { xml_replay_ms: replayMs, updates: taken, correct: text.toString() === endContent }
}

function undo () {
  const [sizeText, repetitionsText] = rest
  const size = Number(sizeText)
  const repetitions = Number(repetitionsText)
  let paste = ''
  while (paste.length < size) paste += 'Le devis n° 42 est prêt à être signé. '
  paste = paste.slice(0, size)
  const times = []
  let correct = true
  for (let i = 0; i < repetitions; ++i) {
    const doc = newDoc()
    const text = doc.getText('text')
    transact(doc, (txn) => insert(text, 0, 'début fin', txn))
    const manager = isYjs ? new Y.UndoManager(text) : new Y.YUndoManager(doc, text, {})
    transact(doc, (txn) => insert(text, 6, paste, txn))
    const start = process.hrtime.bigint()
    manager.undo()
    times.push(Number(process.hrtime.bigint() - start) / 1e6)
    correct = correct && text.toString() === 'début fin'
    if (!isYjs) {
      manager.free()
      doc.free()
    }
  }
  return { undo_ms: median(times), correct }
}

const result = mode === 'undo' ? undo() : mode === 'xml' ? xmlReplay() : replay()
process.stdout.write(JSON.stringify(result) + '\n')
