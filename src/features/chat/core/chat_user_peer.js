// A second user of the stand-in for the chat engine's tests, written from the chat's REST
// endpoints, realtime frames, payload format and key formats: it publishes its key, sends
// sealed messages, answers what it receives, opens group key envelopes, reacts, edits and
// votes. Prints one JSON line per event.
const fs = require('fs');
const crypto = require('crypto');
const WebSocket = require('ws');
const nacl = require('tweetnacl');

const cfg = JSON.parse(fs.readFileSync(process.argv[2], 'utf8'));
const b = (s) => new Uint8Array(Buffer.from(s, 'base64'));
const s64 = (u) => Buffer.from(u).toString('base64');
const say = (o) => process.stdout.write(JSON.stringify(o) + '\n');

const priv = b(cfg.priv);
const pub = nacl.box.keyPair.fromSecretKey(priv).publicKey;
const groupKeys = {};  // "gid:version" -> key
let shared = null;
const mine = [];       // ids of my direct messages
const waiting = {};    // client_id -> resolve

async function api(method, path, body) {
  const r = await fetch(cfg.base + path, {
    method,
    headers: { Authorization: 'Bearer ' + cfg.token, 'Content-Type': 'application/json' },
    body: body === undefined ? undefined : JSON.stringify(body),
  });
  const text = await r.text();
  if (!r.ok) throw new Error(method + ' ' + path + ' ' + r.status + ' ' + text);
  return text ? JSON.parse(text) : null;
}

function seal(key, text) {
  const nonce = nacl.randomBytes(24);
  return { ct: s64(nacl.secretbox(Buffer.from(text, 'utf8'), nonce, key)), nonce: s64(nonce) };
}
function open(key, ct, nonce) {
  const out = nacl.secretbox.open(b(ct), b(nonce), key);
  return out ? Buffer.from(out).toString('utf8') : null;
}

const ws = new WebSocket(cfg.base.replace(/^http/, 'ws') + '/ws/chat/?token=' + encodeURIComponent(cfg.token));
function send(frame) { ws.send(JSON.stringify(frame)); }
function sendDirect(text) {
  const s = seal(shared, text);
  const client_id = crypto.randomUUID();
  const done = new Promise((resolve) => { waiting[client_id] = resolve; });
  send({ type: 'message', recipient_id: cfg.peerId, encrypted_content: s.ct, nonce: s.nonce, client_id });
  return done;
}
function sendGroup(gid, text) {
  const versions = Object.keys(groupKeys).filter((k) => k.startsWith(gid + ':')).map((k) => +k.split(':')[1]);
  const v = Math.max(...versions);
  const s = seal(groupKeys[gid + ':' + v], text);
  const client_id = crypto.randomUUID();
  send({ type: 'group_message', group_id: gid, encrypted_content: s.ct, nonce: s.nonce, key_version: v, client_id });
}

async function loadGroupKeys(gid) {
  const answer = await api('GET', '/chat/groups/' + gid + '/keys/');
  for (const e of answer.versions) {
    const key = nacl.box.open(b(e.encrypted_group_key), b(e.nonce), b(e.distributor_public_key), priv);
    if (key) groupKeys[gid + ':' + e.key_version] = key;
  }
  say({ ev: 'group_keys', group: gid, versions: Object.keys(groupKeys).length });
}

async function onFrame(f) {
  if ((f.type === 'message' || f.type === 'group_message') && f.client_id && waiting[f.client_id]) {
    if (f.sender_id === cfg.me && f.type === 'message') mine.push(f.id);
    waiting[f.client_id](f);
    delete waiting[f.client_id];
    return;
  }
  if (f.type === 'message' && f.sender_id === cfg.peerId && f.kind === 'user') {
    const text = open(shared, f.encrypted_content, f.nonce);
    say({ ev: 'got', text, id: f.id });
    if (text === 'bye') { setTimeout(() => process.exit(0), 200); return; }
    if (text === 'edite') {
      const s = seal(shared, 'Modifié par Julien');
      send({ type: 'message_edit', message_id: mine[0], encrypted_content: s.ct, nonce: s.nonce });
      return;
    }
    send({ type: 'reaction', message_id: f.id, emoji: '👍', action: 'add' });
    await sendDirect('Reçu : ' + text);
  } else if (f.type === 'group_updated' && Array.isArray(f.keys_for) && f.keys_for.includes(cfg.me)) {
    await loadGroupKeys(f.group_id);
  } else if (f.type === 'group_message' && f.sender_id === cfg.peerId && f.kind === 'user') {
    const key = groupKeys[f.group_id + ':' + f.key_version];
    const text = key ? open(key, f.encrypted_content, f.nonce) : null;
    say({ ev: 'group_got', text, id: f.id });
    let poll = null;
    try { poll = JSON.parse(text); } catch (e) { poll = null; }
    if (poll && poll.t === 'poll') {
      const s = seal(key, JSON.stringify([1]));
      await api('POST', '/chat/m/group/' + f.id + '/vote/', { encrypted_choice: s.ct, nonce: s.nonce, key_version: f.key_version });
      say({ ev: 'voted', id: f.id });
      return;
    }
    sendGroup(f.group_id, 'Groupe reçu : ' + text);
  }
}

ws.on('message', (data) => {
  let f;
  try { f = JSON.parse(data.toString()); } catch (e) { return; }
  onFrame(f).catch((e) => { say({ ev: 'error', message: String(e) }); });
});
ws.on('open', async () => {
  try {
    await api('PUT', '/chat/crypto/', { public_key: s64(pub), encrypted_private_key: s64(nacl.randomBytes(48)), salt: s64(nacl.randomBytes(16)) });
    const other = await api('GET', '/chat/users/' + cfg.peerId + '/pubkey/');
    shared = nacl.box.before(b(other.public_key), priv);
    for (const text of cfg.initial || []) await sendDirect(text);
    say({ ev: 'ready' });
  } catch (e) {
    say({ ev: 'error', message: String(e) });
    process.exit(1);
  }
});
setTimeout(() => { say({ ev: 'timeout' }); process.exit(2); }, cfg.timeoutMs || 60000);
