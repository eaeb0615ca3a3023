// Camille as a client of the stand-in's demo chat: reads the lists before and after publishing
// her key, opens every seeded conversation, then writes to Julien and opens his answer.
// Prints one JSON object.
const fs = require('fs');
const crypto = require('crypto');
const WebSocket = require('ws');
const nacl = require('tweetnacl');

const cfg = JSON.parse(fs.readFileSync(process.argv[2], 'utf8'));
const b = (s) => new Uint8Array(Buffer.from(s, 'base64'));
const s64 = (u) => Buffer.from(u).toString('base64');
const text = (u) => (u ? Buffer.from(u).toString('utf8') : null);
const keys = nacl.box.keyPair();
const out = {};

async function api(method, path, body) {
  const r = await fetch(cfg.base + path, {
    method,
    headers: { Authorization: 'Bearer ' + cfg.token, 'Content-Type': 'application/json' },
    body: body === undefined ? undefined : JSON.stringify(body),
  });
  const t = await r.text();
  if (!r.ok) throw new Error(method + ' ' + path + ' ' + r.status + ' ' + t);
  return t ? JSON.parse(t) : null;
}
const byId = (list) => list.slice().sort((x, y) => x.id - y.id);

// The socket is open from the start: seeded history must not come as news.
const ws = new WebSocket(cfg.base.replace(/^http/, 'ws') + '/ws/chat/?token=' + encodeURIComponent(cfg.token));
const early = [];
let onFrame = (f) => { if (f.type === 'message' || f.type === 'group_message') early.push(f.id); };
ws.on('message', (data) => onFrame(JSON.parse(data.toString())));

async function main() {
  await new Promise((resolve) => ws.on('open', resolve));
  const before = await api('GET', '/chat/users/');
  out.before = before.map((u) => ({ email: u.email, has_crypto: u.has_crypto, last: u.last_message !== null }));
  await api('PUT', '/chat/crypto/', { public_key: s64(keys.publicKey), encrypted_private_key: s64(nacl.randomBytes(72)), salt: s64(nacl.randomBytes(16)) });
  const users = await api('GET', '/chat/users/');
  await api('GET', '/chat/users/');  // a second read seeds nothing more
  out.direct = {};
  for (const u of users) {
    if (!u.public_key) continue;
    const shared = nacl.box.before(b(u.public_key), keys.secretKey);
    const h = await api('GET', '/chat/history/' + u.id + '/?limit=50');
    out.direct[u.email] = byId(h.messages).map((m) => ({
      mine: m.sender_id === cfg.me,
      text: text(nacl.secretbox.open(b(m.encrypted_content), b(m.nonce), shared)),
      timestamp: m.timestamp,
    }));
  }
  out.groups = {};
  for (const g of await api('GET', '/chat/groups/')) {
    const k = await api('GET', '/chat/groups/' + g.id + '/keys/');
    const groupKeys = {};
    for (const e of k.versions)
      groupKeys[e.key_version] = nacl.box.open(b(e.encrypted_group_key), b(e.nonce), b(e.distributor_public_key), keys.secretKey);
    const h = await api('GET', '/chat/groups/' + g.id + '/messages/?limit=50');
    out.groups[g.name] = {
      id: g.id,
      general: g.general || null,
      members: g.members.map((m) => m.email).sort(),
      unread: g.unread_count,
      in_order: byId(h.messages).every((m, i, all) => i === 0 || all[i - 1].timestamp <= m.timestamp),
      messages: byId(h.messages).filter((m) => m.kind === 'user').map((m) => ({
        from: m.sender_id,
        text: groupKeys[m.key_version] ? text(nacl.secretbox.open(b(m.encrypted_content), b(m.nonce), groupKeys[m.key_version])) : null,
      })),
    };
  }
  const julien = users.find((u) => u.email === 'julien.moreau@brivo-demo.fr');
  const shared = nacl.box.before(b(julien.public_key), keys.secretKey);
  out.early_frames = early.length;
  out.answers = [];
  await new Promise((resolve) => {
    const send = (t) => {
      const nonce = nacl.randomBytes(24);
      ws.send(JSON.stringify({ type: 'message', recipient_id: julien.id, client_id: crypto.randomUUID(),
        encrypted_content: s64(nacl.secretbox(Buffer.from(t, 'utf8'), nonce, shared)), nonce: s64(nonce) }));
    };
    send('Tu as pu relancer le fournisseur ?');
    onFrame = (f) => {
      if (f.type !== 'message' || f.sender_id !== julien.id) return;
      out.answers.push(text(nacl.secretbox.open(b(f.encrypted_content), b(f.nonce), shared)));
      if (out.answers.length === 2) { ws.close(); resolve(); } else send('Et le devis des Halles ?');
    };
  });
}
main().then(() => { process.stdout.write(JSON.stringify(out) + '\n'); process.exit(0); })
  .catch((e) => { process.stdout.write(JSON.stringify({ error: String(e) }) + '\n'); process.exit(1); });
setTimeout(() => { process.stdout.write(JSON.stringify({ error: 'timeout' }) + '\n'); process.exit(2); }, cfg.timeoutMs || 60000);
