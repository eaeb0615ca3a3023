// A collaborator of the editors driven line by line over stdin/stdout: each input line is one
// JSON command, each output line its JSON answer ({"ok": …} or {"error": …}). It opens a
// document row's key and title as the app does (NaCl secret box under the owner key, the first
// 32 bytes of SHA-512 of the private key, or box from the owner's public key), joins the
// document's websocket, plays JSON operation lists with yjs and speaks the session's frames.
'use strict'
console.log = (...args) => console.error(...args)
const Y = require('yjs')
const nacl = require('tweetnacl')
const WebSocket = require('ws')
const readline = require('readline')

const b64 = (u8) => Buffer.from(u8).toString('base64')
const bytes = (s) => new Uint8Array(Buffer.from(s, 'base64'))
const utf8 = (s) => new Uint8Array(Buffer.from(s, 'utf8'))
const texte = (u8) => Buffer.from(u8).toString('utf8')

let prive = null
const cleProprietaire = () => nacl.hash(prive).slice(0, 32)

function sceller (cle, data) {
  const iv = nacl.randomBytes(24)
  return { data: b64(nacl.secretbox(data, iv, cle)), iv: b64(iv) }
}
function ouvrir (cle, data, iv) {
  try { return nacl.secretbox.open(bytes(data), bytes(iv), cle) } catch (e) { return null }
}
function ouvrirChamp (row, champ, nonce) {
  if (!row[champ] || !row[nonce] || !prive) return null
  try {
    if (row.type_cle === 'owner') return nacl.secretbox.open(bytes(row[champ]), bytes(row[nonce]), cleProprietaire())
    if (!row.owner_public_key) return null
    return nacl.box.open(bytes(row[champ]), bytes(row[nonce]), bytes(row.owner_public_key), prive)
  } catch (e) { return null }
}

// JSON operations played with the yjs API, nodes filled after insertion.
function nodeAt (root, path) {
  let node = root
  for (const i of path || []) node = node.get(i)
  return node
}
function insertNodes (parent, index, descs) {
  for (const desc of descs) {
    if (desc.t === 'el') {
      const el = new Y.XmlElement(desc.tag)
      parent.insert(index, [el])
      for (const [k, v] of Object.entries(desc.attrs || {})) el.setAttribute(k, v)
      insertNodes(el, 0, desc.children || [])
    } else {
      const t = new Y.XmlText()
      parent.insert(index, [t])
      let offset = 0
      for (const run of desc.delta || []) {
        t.insert(offset, run.insert, run.attributes || {})
        offset += run.insert.length
      }
      for (const [k, v] of Object.entries(desc.attrs || {})) t.setAttribute(k, v)
    }
    index++
  }
}
function play (doc, op) {
  const frag = () => doc.getXmlFragment(op.root)
  switch (op.op) {
    case 'map_set': doc.getMap(op.root).set(op.key, op.value === undefined ? null : op.value); break
    case 'map_delete': doc.getMap(op.root).delete(op.key); break
    case 'xml_insert': insertNodes(nodeAt(frag(), op.path), op.index, op.nodes); break
    case 'xml_remove': nodeAt(frag(), op.path).delete(op.index, op.len); break
    case 'xml_set_attr': nodeAt(frag(), op.path).setAttribute(op.key, op.value); break
    case 'xml_remove_attr': nodeAt(frag(), op.path).removeAttribute(op.key); break
    case 'text_insert': nodeAt(frag(), op.path).insert(op.index, op.text, op.attrs && typeof op.attrs === 'object' ? { ...op.attrs } : {}); break
    case 'text_delete': nodeAt(frag(), op.path).delete(op.index, op.len); break
    case 'text_format': nodeAt(frag(), op.path).format(op.index, op.len, { ...op.attrs }); break
    default: throw new Error('opération inconnue ' + op.op)
  }
}

// The open document and its socket.
let doc = null
let cle = null
let socket = null
let cible = null
let synchro = false
let closeCode = null
const recus = {}
let collaborateurs = {}
const attentes = []

function envoyer (frame) {
  if (socket && socket.readyState === WebSocket.OPEN) socket.send(JSON.stringify(frame))
}
function compter (type) {
  recus[type] = (recus[type] || 0) + 1
  for (const a of attentes.splice(0)) {
    if ((recus[a.type] || 0) >= a.n) a.resolve({ recus })
    else attentes.push(a)
  }
}
function nouveauDoc () {
  doc = new Y.Doc()
  doc.on('update', (update, origin) => {
    if (origin === 'remote' || !synchro) return
    envoyer({ type: 'update', ...sceller(cle, update) })
  })
}
function surTrame (text) {
  let frame
  try { frame = JSON.parse(text) } catch (e) { return }
  if (!frame || typeof frame !== 'object') return
  if (frame.type === 'sync') {
    const service = new Y.Doc()
    for (const e of frame.updates || []) {
      const u = ouvrir(cle, e.data, e.iv)
      if (!u) continue
      Y.applyUpdate(doc, u, 'remote')
      Y.applyUpdate(service, u, 'remote')
    }
    const manque = Y.encodeStateAsUpdate(doc, Y.encodeStateVector(service))
    if (manque.length > 2) envoyer({ type: 'update', ...sceller(cle, manque) })
    synchro = true
  } else if (frame.type === 'update' || frame.type === 'snapshot') {
    const u = ouvrir(cle, frame.data, frame.iv)
    if (u) Y.applyUpdate(doc, u, 'remote')
  } else if (frame.type === 'awareness') {
    try { Object.assign(collaborateurs, JSON.parse(texte(bytes(frame.states)))) } catch (e) {}
  }
  compter(frame.type)
}
function connecter () {
  return new Promise((resolve, reject) => {
    const adresse = cible.url.replace(/\/$/, '').replace('http://', 'ws://') +
      `/ws/${cible.module}/${cible.id}/?token=${encodeURIComponent(cible.token)}`
    synchro = false
    closeCode = null
    const ws = new WebSocket(adresse)
    socket = ws
    let fini = false
    ws.on('message', (data) => {
      surTrame(data.toString())
      if (!fini && synchro) { fini = true; resolve({ clientId: doc.clientID }) }
    })
    ws.on('close', (code) => {
      if (socket === ws) { closeCode = code; synchro = false }
      if (!fini) { fini = true; resolve({ closeCode: code }) }
    })
    ws.on('error', (e) => { if (!fini) { fini = true; reject(e) } })
  })
}
function lire (d) {
  return { xml: d.getXmlFragment('default').toString(), meta: d.getMap('meta').toJSON(), comments: d.getMap('comments').toJSON() }
}

const commandes = {
  cles: (c) => { prive = bytes(c.prive); return { publique: b64(nacl.box.keyPair.fromSecretKey(prive).publicKey) } },
  ouvrirLigne: (c) => {
    const k = ouvrirChamp(c.row, 'encrypted_key', 'key_nonce')
    const t = ouvrirChamp(c.row, 'encrypted_title', 'title_nonce')
    return { cle: k ? b64(k) : null, titre: t ? texte(t) : null }
  },
  nouveau: (c) => {
    const k = nacl.randomBytes(32)
    const a = sceller(cleProprietaire(), k)
    const t = sceller(cleProprietaire(), utf8(c.titre))
    return { encrypted_key: a.data, key_nonce: a.iv, encrypted_title: t.data, title_nonce: t.iv, cle: b64(k) }
  },
  sceller: (c) => sceller(bytes(c.cle), bytes(c.data)),
  ouvrir: (c) => { const u = ouvrir(bytes(c.cle), c.data, c.iv); return { data: u ? b64(u) : null } },
  connecter: async (c) => {
    cible = { url: c.url, token: c.token, module: c.module, id: c.row.id }
    const k = ouvrirChamp(c.row, 'encrypted_key', 'key_nonce')
    if (!k) throw new Error('clé de contenu illisible')
    cle = k
    nouveauDoc()
    return connecter()
  },
  reconnecter: () => connecter(),
  // Presence with a caret at `offset` of the XML text at `path` in "default", as yjs anchors it.
  curseur: (c) => {
    const t = nodeAt(doc.getXmlFragment('default'), c.path)
    const rp = Y.relativePositionToJSON(Y.createRelativePositionFromTypeIndex(t, c.offset))
    const state = { user: c.user, cursor: { anchor: rp, head: rp } }
    envoyer({ type: 'awareness', states: b64(utf8(JSON.stringify({ [String(doc.clientID)]: state }))) })
    return { position: rp }
  },
  // UTF-16 lengths of the text's grapheme clusters.
  graphemes: (c) => [...new Intl.Segmenter().segment(c.texte)].map((s) => s.segment.length),
  // A document of its own, off the socket, from a full state (base64) or empty.
  charger: (c) => { doc = new Y.Doc(); if (c.update) Y.applyUpdate(doc, bytes(c.update)); return {} },
  couper: () => { if (socket) socket.terminate(); synchro = false; return {} },
  jouer: (c) => { doc.transact(() => { for (const op of c.ops) play(doc, op) }); return {} },
  presence: (c) => { envoyer({ type: 'awareness', states: b64(utf8(JSON.stringify({ [String(doc.clientID)]: c.state }))) }); return {} },
  instantane: () => { envoyer({ type: 'snapshot', ...sceller(cle, Y.encodeStateAsUpdate(doc)) }); return {} },
  attendre: (c) => new Promise((resolve) => {
    if ((recus[c.type] || 0) >= c.n) resolve({ recus })
    else attentes.push({ type: c.type, n: c.n, resolve })
  }),
  etat: () => ({
    sv: b64(Y.encodeStateVector(doc)),
    update: b64(Y.encodeStateAsUpdate(doc)),
    lu: lire(doc),
    recus,
    collaborateurs,
    closeCode,
    synchro
  }),
  // Loads our state and the given one into fresh documents: equal vectors, reads and bytes?
  comparer: (c) => {
    const a = new Y.Doc(); Y.applyUpdate(a, Y.encodeStateAsUpdate(doc))
    const b = new Y.Doc(); Y.applyUpdate(b, bytes(c.update))
    const ea = Y.encodeStateAsUpdate(a); const eb = Y.encodeStateAsUpdate(b)
    return {
      vecteurs: Buffer.compare(Buffer.from(Y.encodeStateVector(a)), Buffer.from(Y.encodeStateVector(b))) === 0,
      lectures: JSON.stringify(lire(a)) === JSON.stringify(lire(b)),
      octets: Buffer.compare(Buffer.from(ea), Buffer.from(eb)) === 0,
      lu: lire(a)
    }
  }
}

const rl = readline.createInterface({ input: process.stdin })
let file = Promise.resolve()
rl.on('line', (line) => {
  file = file.then(async () => {
    let answer
    try {
      const c = JSON.parse(line)
      const f = commandes[c.cmd]
      if (!f) throw new Error('commande inconnue ' + c.cmd)
      answer = { ok: await f(c) }
    } catch (e) {
      answer = { error: String(e && e.message ? e.message : e) }
    }
    process.stdout.write(JSON.stringify(answer) + '\n')
  })
})
rl.on('close', () => { file.then(() => { if (socket) socket.terminate(); process.exit(0) }) })
