// Peer of the key record test, written from the record's format alone: PBKDF2-HMAC-SHA256
// (310000 rounds) to an AES-256-GCM key, envelope = 12-byte nonce | cipher | 16-byte tag,
// X25519 public key of the private key, all base64.
// Input (argv[2], JSON): {record, password, phrase, make: {password, phrase}}.
// Output (stdout, JSON): what opened, the errors of bad inputs, and a record made here.
'use strict';
const fs = require('fs');
const nacl = require('tweetnacl');
const { webcrypto } = require('crypto');
const subtle = webcrypto.subtle;

const b = (s) => new Uint8Array(Buffer.from(s, 'base64'));
const t = (u) => Buffer.from(u).toString('base64');
const utf8 = (s) => new TextEncoder().encode(s);

async function aesKey(secret, salt) {
  const base = await subtle.importKey('raw', utf8(secret), 'PBKDF2', false, ['deriveKey']);
  return subtle.deriveKey({ name: 'PBKDF2', hash: 'SHA-256', salt, iterations: 310000 }, base,
    { name: 'AES-GCM', length: 256 }, false, ['encrypt', 'decrypt']);
}
async function open(secret, saltB64, envelope) {
  if (envelope.length < 12 + 16) throw new Error('enveloppe tronquée');
  const key = await aesKey(secret, b(saltB64));
  return new Uint8Array(await subtle.decrypt({ name: 'AES-GCM', iv: envelope.slice(0, 12) }, key,
    envelope.slice(12)));
}
async function seal(secret, salt, plain) {
  const iv = webcrypto.getRandomValues(new Uint8Array(12));
  const key = await aesKey(secret, salt);
  const ct = new Uint8Array(await subtle.encrypt({ name: 'AES-GCM', iv }, key, plain));
  return Uint8Array.from([...iv, ...ct]);
}
async function failure(fn) {
  try { await fn(); return null; } catch (e) { return e.name + ': ' + e.message; }
}

async function openRecord(input, rec, out) {
  const byPassword = await open(input.password, rec.salt, b(rec.encrypted_private_key));
  const byPhrase = await open(input.phrase, rec.recovery_salt, b(rec.recovery_encrypted_private_key));
  out.byPassword = t(byPassword);
  out.byPhrase = t(byPhrase);
  out.publicKeyMatches = t(nacl.scalarMult.base(byPassword)) === rec.public_key;

  const env = b(rec.encrypted_private_key);
  const tampered = env.slice();
  tampered[20] ^= 1;
  out.errors = {
    wrongPassword: await failure(() => open(input.password + '!', rec.salt, env)),
    phraseAsPassword: await failure(() => open(input.phrase, rec.salt, env)),
    tampered: await failure(() => open(input.password, rec.salt, tampered)),
    truncated: await failure(() => open(input.password, rec.salt, env.slice(0, 20))),
  };
}

(async () => {
  const input = JSON.parse(fs.readFileSync(process.argv[2], 'utf8'));
  const rec = input.record;
  const out = {};
  if (rec.salt) await openRecord(input, rec, out);

  // A record of our own for the other side to open.
  const priv = nacl.randomBytes(32);
  const salt = nacl.randomBytes(16);
  const rsalt = nacl.randomBytes(16);
  out.made = {
    privateKey: t(priv),
    record: {
      public_key: t(nacl.scalarMult.base(priv)),
      encrypted_private_key: t(await seal(input.make.password, salt, priv)),
      salt: t(salt),
      recovery_encrypted_private_key: t(await seal(input.make.phrase, rsalt, priv)),
      recovery_salt: t(rsalt),
    },
  };
  process.stdout.write(JSON.stringify(out));
})().catch((e) => { process.stderr.write(String(e && e.stack || e)); process.exit(1); });
