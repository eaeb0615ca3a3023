// A yjs peer driven line by line over stdin/stdout: each input line is one JSON command,
// each output line its JSON answer. Byte strings travel in base64.
'use strict'
// Answers alone go to stdout; what yjs logs goes to stderr.
console.log = (...args) => console.error(...args)
// yjs reads the time through Date.now, taken when it loads: the 'now' command sets it.
const realNow = Date.now
let fakeNow = null
Date.now = () => fakeNow ?? realNow()
const Y = require('yjs')
const encoding = require('lib0/encoding')
const readline = require('readline')

// After a remote change yjs cleans up formatting marks in a transaction without origin, which
// its undo manager records as a step of its own; the engine makes no such change. Documents
// with an undo manager skip that clean-up, so that both record the same steps.
const noCleanup = new WeakSet()
const callTextObserver = Y.Text.prototype._callObserver
Y.Text.prototype._callObserver = function (transaction, parentSubs) {
  if (!noCleanup.has(this.doc)) return callTextObserver.call(this, transaction, parentSubs)
  const hasFormatting = this._hasFormatting
  this._hasFormatting = false
  try { callTextObserver.call(this, transaction, parentSubs) } finally { this._hasFormatting = hasFormatting }
}

const docs = new Map()
const b64 = (u8) => Buffer.from(u8).toString('base64')
const bytes = (s) => new Uint8Array(Buffer.from(s, 'base64'))

// Our JSON operations, played with the yjs API.
function nodeAt (root, path) {
  let node = root
  for (const i of path || []) node = node.get(i)
  return node
}
// Nodes are filled after insertion, attributes before children, as the engine does.
function insertNodes (parent, index, descs) {
  for (const desc of descs) {
    if (desc.t === 'el') {
      const el = new Y.XmlElement(desc.tag)
      parent.insert(index, [el])
      for (const [k, v] of Object.entries(desc.attrs || {})) el.setAttribute(k, v)
      insertNodes(el, 0, desc.children || [])
    } else {
      const text = new Y.XmlText()
      parent.insert(index, [text])
      let offset = 0
      for (const run of desc.delta || []) {
        text.insert(offset, run.insert, run.attributes || {})
        offset += run.insert.length
      }
      for (const [k, v] of Object.entries(desc.attrs || {})) text.setAttribute(k, v)
    }
    index++
  }
}
function play (doc, op) {
  switch (op.op) {
    case 'map_set': doc.getMap(op.root).set(op.key, op.value === undefined ? null : op.value); break
    case 'map_delete': doc.getMap(op.root).delete(op.key); break
    case 'array_insert': doc.getArray(op.root).insert(op.index, op.values); break
    case 'array_delete': doc.getArray(op.root).delete(op.index, op.len); break
    case 'xml_insert': insertNodes(nodeAt(doc.getXmlFragment(op.root), op.path), op.index, op.nodes); break
    case 'xml_remove': nodeAt(doc.getXmlFragment(op.root), op.path).delete(op.index, op.len); break
    case 'xml_set_attr': nodeAt(doc.getXmlFragment(op.root), op.path).setAttribute(op.key, op.value); break
    case 'xml_remove_attr': nodeAt(doc.getXmlFragment(op.root), op.path).removeAttribute(op.key); break
    case 'text_insert': nodeAt(doc.getXmlFragment(op.root), op.path).insert(op.index, op.text, op.attrs && typeof op.attrs === 'object' ? { ...op.attrs } : {}); break
    case 'text_delete': nodeAt(doc.getXmlFragment(op.root), op.path).delete(op.index, op.len); break
    case 'text_format': nodeAt(doc.getXmlFragment(op.root), op.path).format(op.index, op.len, { ...op.attrs }); break
    default: throw new Error('unknown op ' + op.op)
  }
}

// Reads in the engine's JSON shapes.
function plain (v) {
  if (v instanceof Uint8Array) return Array.from(v)
  if (Array.isArray(v)) return v.map(plain)
  if (v && typeof v === 'object') return Object.fromEntries(Object.entries(v).map(([k, x]) => [k, plain(x)]))
  return v === undefined ? null : v
}
function xmlNode (n) {
  if (n instanceof Y.XmlElement) return { t: 'el', tag: n.nodeName, attrs: plain(n.getAttributes()), children: n.toArray().map(xmlNode) }
  if (n instanceof Y.XmlText) {
    const delta = n.toDelta().map(d => d.attributes && Object.keys(d.attributes).length ? { insert: d.insert, attributes: plain(d.attributes) } : { insert: d.insert })
    return { t: 'text', delta, attrs: plain(n.getAttributes()) }
  }
  return { t: 'fragment', children: n.toArray().map(xmlNode) }
}
function read (doc, name, kind) {
  if (!doc.share.has(name)) return kind === 'map' ? {} : kind === 'text' ? '' : []
  if (kind === 'map') return plain(doc.getMap(name).toJSON())
  if (kind === 'array') return plain(doc.getArray(name).toJSON())
  if (kind === 'text') return doc.getText(name).toString()
  return doc.getXmlFragment(name).toArray().map(xmlNode)
}

// The path of child positions from `root` down to `target`, parents before children.
function pathTo (node, target, path) {
  const children = node.toArray()
  for (let i = 0; i < children.length; i++) {
    const child = children[i]
    if (!(child instanceof Y.XmlElement || child instanceof Y.XmlText)) continue
    path.push(i)
    if (child === target || (child instanceof Y.XmlElement && pathTo(child, target, path))) return true
    path.pop()
  }
  return false
}

function handle (c) {
  switch (c.cmd) {
    case 'new': {
      const doc = new Y.Doc()
      if (c.client !== undefined) doc.clientID = c.client
      const entry = { doc, updates: [] }
      // Everything the document emits is passed on, its clean-up of formatting after remote
      // changes included, as a provider relaying every update would.
      doc.on('update', (u) => { entry.updates.push(b64(u)) })
      docs.set(c.id, entry)
      return {}
    }
    case 'apply': Y.applyUpdate(docs.get(c.id).doc, bytes(c.update), 'remote'); return {}
    // An update applied without origin, as the engine's apply_update_local does. It carries
    // this document's own items, for which yjs draws a new client id: the old one is put back.
    case 'apply_local': {
      const doc = docs.get(c.id).doc
      const client = doc.clientID
      const log = console.log
      console.log = () => {}
      try { Y.applyUpdate(doc, bytes(c.update), null) } finally { console.log = log }
      doc.clientID = client
      return {}
    }
    case 'ops': {
      const entry = docs.get(c.id)
      entry.doc.transact(() => { for (const op of c.ops) play(entry.doc, op) })
      return {}
    }
    case 'take': { const e = docs.get(c.id); const u = e.updates; e.updates = []; return { updates: u } }
    case 'state': return { update: b64(Y.encodeStateAsUpdate(docs.get(c.id).doc, c.sv ? bytes(c.sv) : undefined)) }
    case 'sv': return { sv: b64(Y.encodeStateVector(docs.get(c.id).doc)) }
    case 'read': return { values: c.roots.map(([name, kind]) => read(docs.get(c.id).doc, name, kind)) }
    case 'merge': return { update: b64(Y.mergeUpdates(c.updates.map(bytes))) }
    case 'diff': return { update: b64(Y.diffUpdate(bytes(c.update), bytes(c.sv))) }
    case 'text': {
      // A plain text root edited directly: [index, deleteCount, insert] triples.
      const doc = docs.get(c.id).doc
      const t = doc.getText(c.root)
      for (const [i, d, s] of c.edits) doc.transact(() => { if (d) t.delete(i, d); if (s) t.insert(i, s) })
      return {}
    }
    case 'sticky': {
      // A relative position made by yjs at `offset` of the node at `path` of an XML root.
      const doc = docs.get(c.id).doc
      const node = nodeAt(doc.getXmlFragment(c.root), c.path)
      return { position: Y.relativePositionToJSON(Y.createRelativePositionFromTypeIndex(node, c.offset, c.assoc)) }
    }
    case 'resolve': {
      // Where yjs places a relative position JSON now: root, path, offset, or null.
      const doc = docs.get(c.id).doc
      const abs = Y.createAbsolutePositionFromRelativePosition(Y.createRelativePositionFromJSON(c.position), doc)
      if (!abs) return { resolved: null }
      const root = doc.getXmlFragment(c.root)
      const path = []
      if (abs.type !== root && !pathTo(root, abs.type, path)) return { resolved: null }
      return { resolved: { root: c.root, path, offset: abs.index } }
    }
    case 'now': fakeNow = c.ms; return {}
    // Numbers given as texts (NaN and infinities included), each as lib0's writeAny writes it.
    case 'any': return {
      bytes: c.numbers.map((t) => {
        const e = encoding.createEncoder()
        encoding.writeAny(e, Number(t))
        return b64(encoding.toUint8Array(e))
      })
    }
    case 'undo_init': {
      // Scope entries "kind:name", as the engine takes them.
      const entry = docs.get(c.id)
      const roots = c.scope.map((s) => {
        const at = s.indexOf(':')
        const kind = s.slice(0, at)
        const name = s.slice(at + 1)
        if (kind === 'map') return entry.doc.getMap(name)
        if (kind === 'array') return entry.doc.getArray(name)
        if (kind === 'text') return entry.doc.getText(name)
        return entry.doc.getXmlFragment(name)
      })
      entry.um = new Y.UndoManager(roots, { captureTimeout: c.timeout })
      noCleanup.add(entry.doc)
      return {}
    }
    case 'undo': return { changed: docs.get(c.id).um.undo() !== null }
    case 'redo': return { changed: docs.get(c.id).um.redo() !== null }
    case 'stop': docs.get(c.id).um.stopCapturing(); return {}
    case 'can': { const um = docs.get(c.id).um; return { undo: um.canUndo(), redo: um.canRedo() } }
    default: throw new Error('unknown command ' + c.cmd)
  }
}

const rl = readline.createInterface({ input: process.stdin, terminal: false })
rl.on('line', (line) => {
  let answer
  try { answer = handle(JSON.parse(line)) } catch (e) { answer = { error: String(e && e.stack || e) } }
  process.stdout.write(JSON.stringify(answer) + '\n')
})
