// Reads and writes drive content objects with Node's crypto, unit by unit.
// Input: { ours: [{key, iv, object}], make: [{size, format}] } (base64 fields).
// Output: { ours: [{ok, sha256}], made: [{key, iv, object, sha256, format}] }.
'use strict';
const crypto = require('crypto');
const fs = require('fs');

const U = 1048576;
const input = JSON.parse(fs.readFileSync(process.argv[2], 'utf8'));

function be32(i) {
  const b = Buffer.alloc(4);
  b.writeUInt32BE(i);
  return b;
}

function openUnits(key, iv, obj) {
  const E = U + 16;
  const count = Math.max(1, Math.ceil(obj.length / E));
  const parts = [];
  for (let i = 0; i < count; i++) {
    const unit = obj.subarray(i * E, Math.min((i + 1) * E, obj.length));
    if (unit.length < 16) throw new Error('short unit');
    const nonce = Buffer.concat([iv.subarray(0, 8), be32(i)]);
    const d = crypto.createDecipheriv('aes-256-gcm', key, nonce);
    d.setAAD(Buffer.concat([be32(i), Buffer.from([i === count - 1 ? 1 : 0])]));
    d.setAuthTag(unit.subarray(unit.length - 16));
    parts.push(d.update(unit.subarray(0, unit.length - 16)), d.final());
  }
  return Buffer.concat(parts);
}

function sealUnits(key, iv, plain) {
  const n = Math.max(1, Math.ceil(plain.length / U));
  const parts = [];
  for (let i = 0; i < n; i++) {
    const nonce = Buffer.concat([iv.subarray(0, 8), be32(i)]);
    const c = crypto.createCipheriv('aes-256-gcm', key, nonce);
    c.setAAD(Buffer.concat([be32(i), Buffer.from([i === n - 1 ? 1 : 0])]));
    parts.push(c.update(plain.subarray(i * U, Math.min((i + 1) * U, plain.length))), c.final(),
               c.getAuthTag());
  }
  return Buffer.concat(parts);
}

function sealFormat1(key, plain) {
  const nonce = crypto.randomBytes(12);
  const c = crypto.createCipheriv('aes-256-gcm', key, nonce);
  return Buffer.concat([nonce, c.update(plain), c.final(), c.getAuthTag()]);
}

const sha = (b) => crypto.createHash('sha256').update(b).digest('hex');
const b64 = (s) => Buffer.from(s, 'base64');

const ours = (input.ours || []).map((o) => {
  try {
    return { ok: true, sha256: sha(openUnits(b64(o.key), b64(o.iv), b64(o.object))) };
  } catch (e) {
    return { ok: false };
  }
});
const made = (input.make || []).map((m) => {
  const key = crypto.randomBytes(32);
  const iv = Buffer.concat([crypto.randomBytes(8), Buffer.alloc(4)]);
  const plain = crypto.randomBytes(m.size);
  const object = m.format === 1 ? sealFormat1(key, plain) : sealUnits(key, iv, plain);
  return { format: m.format, key: key.toString('base64'), iv: iv.toString('base64'),
           object: object.toString('base64'), sha256: sha(plain) };
});
process.stdout.write(JSON.stringify({ ours, made }));
