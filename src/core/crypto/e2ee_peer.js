// Peer of the end-to-end interop test: opens what the C++ side sealed with tweetnacl,
// libsodium-wrappers and WebCrypto, and seals values of its own for the C++ side to open.
// Input: a JSON file (argv[2]); output: JSON on stdout.
'use strict';
const fs = require('fs');
const nacl = require('tweetnacl');
const sodium = require('libsodium-wrappers');
const { webcrypto } = require('crypto');
const subtle = webcrypto.subtle;

const b = (s) => new Uint8Array(Buffer.from(s, 'base64'));
const t = (u) => Buffer.from(u).toString('base64');
const utf8 = (s) => new TextEncoder().encode(s);
const text = (u) => new TextDecoder('utf-8', { fatal: true }).decode(u);

async function aesKey(password, salt) {
  const base = await subtle.importKey('raw', utf8(password), 'PBKDF2', false, ['deriveKey']);
  return subtle.deriveKey({ name: 'PBKDF2', hash: 'SHA-256', salt, iterations: 310000 }, base,
    { name: 'AES-GCM', length: 256 }, false, ['encrypt', 'decrypt']);
}
async function aesOpen(key, env) {
  return new Uint8Array(await subtle.decrypt({ name: 'AES-GCM', iv: env.slice(0, 12) }, key, env.slice(12)));
}
async function aesSeal(key, plain) {
  const iv = nacl.randomBytes(12);
  const ct = new Uint8Array(await subtle.encrypt({ name: 'AES-GCM', iv }, key, plain));
  return Uint8Array.from([...iv, ...ct]);
}
async function signingSeed(dmk) {
  const k = await subtle.importKey('raw', dmk, 'HKDF', false, ['deriveBits']);
  return new Uint8Array(await subtle.deriveBits(
    { name: 'HKDF', hash: 'SHA-256', salt: new Uint8Array(0), info: utf8('brivo/drive/signature/v1') }, k, 256));
}

(async () => {
  await sodium.ready;
  const input = JSON.parse(fs.readFileSync(process.argv[2], 'utf8'));
  const out = {};

  // --- open what C++ sealed ---
  const sb = input.secretbox;
  out.secretbox = t(nacl.secretbox.open(b(sb.cipher), b(sb.nonce), b(sb.key)));
  const bx = input.box;
  out.boxTweetnacl = t(nacl.box.open(b(bx.cipher), b(bx.nonce), b(bx.senderPub), b(bx.recipientPriv)));
  out.boxSodium = t(sodium.crypto_box_open_easy(b(bx.cipher), b(bx.nonce), b(bx.senderPub), b(bx.recipientPriv)));
  const rec = input.record;
  out.byPassword = t(await aesOpen(await aesKey(input.password, b(rec.salt)), b(rec.encrypted_private_key)));
  out.byPhrase = t(await aesOpen(await aesKey(input.phrase, b(rec.recovery_salt)), b(rec.recovery_encrypted_private_key)));
  out.publicKeyMatches = t(nacl.scalarMult.base(b(out.byPassword))) === rec.public_key;
  try {
    await aesOpen(await aesKey(input.password + 'x', b(rec.salt)), b(rec.encrypted_private_key));
    out.wrongPasswordOpens = true;
  } catch (e) { out.wrongPasswordOpens = false; }
  const dmk = nacl.hash(b(out.byPassword)).slice(0, 32);
  out.signingPub = t(nacl.sign.keyPair.fromSeed(await signingSeed(dmk)).publicKey);
  const otl = input.otl;
  const linkKey = new Uint8Array(Buffer.from(otl.link_key_url, 'base64url'));
  out.otlKey = t(nacl.secretbox.open(b(otl.encrypted_key), b(otl.key_nonce), linkKey));
  out.otlName = text(nacl.secretbox.open(b(otl.encrypted_name), b(otl.name_nonce), linkKey));
  const share = input.share;  // format 1, from C++ owner to the peer's recipient key
  out.shareKey = t(nacl.box.open(b(share.share_encrypted_key), b(share.share_key_nonce),
    b(share.owner_public_key), b(input.recipientPriv)));
  out.shareName = text(nacl.box.open(b(share.share_encrypted_name), b(share.share_name_nonce),
    b(share.owner_public_key), b(input.recipientPriv)));

  // --- seal for C++ to open ---
  const made = {};
  const key = nacl.randomBytes(32), nonce = nacl.randomBytes(24);
  made.secretbox = { key: t(key), nonce: t(nonce), cipher: t(nacl.secretbox(utf8('Réunion «budget»'), nonce, key)) };
  const priv = nacl.randomBytes(32);
  const salt = nacl.randomBytes(16), rsalt = nacl.randomBytes(16);
  made.privateKey = t(priv);
  made.password = 'pâtissier-2026';
  made.phrase = '🌀☕\uFE0F🍞';
  made.record = {
    public_key: t(nacl.scalarMult.base(priv)),
    encrypted_private_key: t(await aesSeal(await aesKey(made.password, salt), priv)),
    salt: t(salt).replace(/=+$/, ''),  // unpadded, as some clients send
    recovery_encrypted_private_key: t(await aesSeal(await aesKey(made.phrase, rsalt), priv)),
    recovery_salt: t(rsalt),
  };
  // A signed share from a peer owner whose dmk comes from its own private key.
  const ownerPriv = nacl.randomBytes(32);
  const ownerSign = nacl.sign.keyPair.fromSeed(await signingSeed(nacl.hash(ownerPriv).slice(0, 32)));
  const eph = nacl.box.keyPair();
  const recipientPub = b(input.recipientPub);
  const fileKey = nacl.randomBytes(32);
  const kn = nacl.randomBytes(24), nn = nacl.randomBytes(24);
  const s2 = {
    file: { id: 77 }, share_id: 9, recipient_id: 12, share_format: 2,
    share_ephemeral_public_key: t(eph.publicKey),
    share_encrypted_key: t(nacl.box(fileKey, kn, recipientPub, eph.secretKey)),
    share_key_nonce: t(kn),
    share_encrypted_name: t(nacl.box(utf8('Plan étage.pdf'), nn, recipientPub, eph.secretKey)),
    share_name_nonce: t(nn),
    owner_signing_public_key: t(ownerSign.publicKey),
  };
  const fields = [77, 12, s2.share_ephemeral_public_key, s2.share_encrypted_key, s2.share_key_nonce,
    s2.share_encrypted_name, s2.share_name_nonce].join('|');
  const msg = Uint8Array.from([...utf8('brivo-drive-partage-v2'), 0, ...utf8(fields)]);
  s2.share_signature = t(sodium.crypto_sign_detached(msg, ownerSign.secretKey));
  made.share = s2;
  made.shareFileKey = t(fileKey);
  made.ownerSigningPub = t(nacl.sign.keyPair.fromSeed(await signingSeed(nacl.hash(ownerPriv).slice(0, 32))).publicKey);
  made.ownerDmk = t(nacl.hash(ownerPriv).slice(0, 32));
  out.made = made;
  process.stdout.write(JSON.stringify(out));
})().catch((e) => { process.stderr.write(String(e && e.stack || e)); process.exit(1); });
