// Interop peer of the chat engine's tests: runs a list of operations with tweetnacl and Node's
// crypto and prints their results as JSON. Written from the chat's payload and key formats.
const fs = require('fs');
const crypto = require('crypto');
const nacl = require('tweetnacl');

const b = (s) => Buffer.from(s, 'base64');
const s64 = (u) => Buffer.from(u).toString('base64');

function payload(p) {
  // The payload builders of the chat format, keys in the documented order.
  switch (p.kind) {
    case 'text': {
      const o = { t: 'text', text: p.text };
      if (p.lp) o.lp = p.lp;
      if (p.fwd !== undefined) o.fwd = p.fwd;
      return JSON.stringify(o);
    }
    case 'poll': {
      const o = { t: 'poll', q: p.q, o: p.o, multi: p.multi };
      if (p.fwd !== undefined) o.fwd = p.fwd;
      return JSON.stringify(o);
    }
    case 'loc': {
      const o = { t: 'loc', lat: p.lat, lng: p.lng };
      if (p.name !== undefined) o.name = p.name;
      if (p.addr !== undefined) o.addr = p.addr;
      return JSON.stringify(o);
    }
    case 'gif': {
      const o = { t: 'gif', u: p.u };
      if (p.w !== undefined) o.w = p.w;
      if (p.h !== undefined) o.h = p.h;
      return JSON.stringify(o);
    }
    case 'contact': {
      const o = { t: 'contact', name: p.name, phones: p.phones, emails: p.emails };
      if (p.uid !== undefined) o.uid = p.uid;
      return JSON.stringify(o);
    }
    case 'media': {
      const o = { t: p.t, b: p.b, n: p.n, m: p.m, s: p.s };
      if (p.dim) o.dim = p.dim;
      if (p.d_ms !== undefined) o.d_ms = p.d_ms;
      if (p.c) o.c = p.c.trim();
      return JSON.stringify(o);
    }
    case 'drive': {
      const o = { type: 'drive', file_id: p.file_id, nom: p.nom, taille: p.taille, mime: p.mime };
      if (p.d_ms !== undefined) o.d_ms = p.d_ms;
      if (p.dim) o.dim = p.dim;
      return JSON.stringify(o);
    }
    case 'frame': {
      const o = { type: p.group ? 'group_message' : 'message' };
      if (p.group) o.group_id = p.id; else o.recipient_id = p.id;
      o.encrypted_content = p.ct;
      o.nonce = p.nonce;
      if (p.group) o.key_version = p.kv;
      o.client_id = p.client_id;
      if (p.reply_to_id !== undefined) o.reply_to_id = p.reply_to_id;
      if (p.mentions && p.mentions.length) o.mentions = p.mentions;
      return JSON.stringify(o);
    }
  }
  throw new Error('unknown payload ' + p.kind);
}

function run(op) {
  switch (op.op) {
    case 'open': {
      const out = nacl.secretbox.open(b(op.ct), b(op.nonce), b(op.key));
      return out ? Buffer.from(out).toString('utf8') : null;
    }
    case 'seal': {
      const nonce = nacl.randomBytes(24);
      return { ct: s64(nacl.secretbox(Buffer.from(op.text, 'utf8'), nonce, b(op.key))), nonce: s64(nonce) };
    }
    case 'keypair': {
      const kp = nacl.box.keyPair();
      return { pub: s64(kp.publicKey), priv: s64(kp.secretKey) };
    }
    case 'shared':
      return s64(nacl.box.before(b(op.pub), b(op.priv)));
    case 'envelope': {
      const nonce = nacl.randomBytes(24);
      const box = nacl.box(b(op.key), nonce, b(op.pub), b(op.priv));
      return { user_id: op.user_id, encrypted_group_key: s64(box), nonce: s64(nonce) };
    }
    case 'openEnvelope': {
      const out = nacl.box.open(b(op.encrypted_group_key), b(op.nonce), b(op.pub), b(op.priv));
      return out ? s64(out) : null;
    }
    case 'aesDecrypt': {
      const data = b(op.data);
      const tag = data.subarray(data.length - 16);
      const d = crypto.createDecipheriv('aes-256-gcm', b(op.key), b(op.iv));
      d.setAuthTag(tag);
      const plain = Buffer.concat([d.update(data.subarray(0, data.length - 16)), d.final()]);
      const sha = crypto.createHash('sha256').update(data).digest('base64');
      return { plain: plain.toString('base64'), sha256: sha };
    }
    case 'aesEncrypt': {
      const key = crypto.randomBytes(32);
      const iv = crypto.randomBytes(12);
      const c = crypto.createCipheriv('aes-256-gcm', key, iv);
      const data = Buffer.concat([c.update(b(op.plain)), c.final(), c.getAuthTag()]);
      return { data: data.toString('base64'), key: key.toString('base64'), iv: iv.toString('base64') };
    }
    case 'payload':
      return payload(op.p);
  }
  throw new Error('unknown op ' + op.op);
}

const input = JSON.parse(fs.readFileSync(process.argv[2], 'utf8'));
process.stdout.write(JSON.stringify(input.map(run)));
