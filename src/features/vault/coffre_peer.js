// Peer of the vault interop test, written from the vault's format: opens the folders the app
// made (owner copy with the dmk, a colleague's copy with a box from the owner), and makes a
// folder of its own with a note and an attached file for the app to open.
// Input: a JSON file (argv[2]); output: JSON on stdout.
'use strict';
const fs = require('fs');
const nacl = require('tweetnacl');
const sodium = require('libsodium-wrappers');
const { webcrypto } = require('crypto');

const b = (s) => new Uint8Array(Buffer.from(s, 'base64'));
const t = (u) => Buffer.from(u).toString('base64');
const utf8 = (s) => new TextEncoder().encode(s);
const text = (u) => new TextDecoder('utf-8', { fatal: true }).decode(u);

function open(blob, cipherKey, nonceKey, dmk, priv) {
  if (blob.type === 'owner') return nacl.secretbox.open(b(blob[cipherKey]), b(blob[nonceKey]), dmk);
  return sodium.crypto_box_open_easy(b(blob[cipherKey]), b(blob[nonceKey]), b(blob.owner_pubkey), priv);
}

function readFolder(answer, priv) {
  const dmk = nacl.hash(priv).slice(0, 32);
  const key = open(answer.key_blob, 'encrypted_key', 'key_nonce', dmk, priv);
  const name = text(open(answer.name_blob, 'encrypted_name', 'name_nonce', dmk, priv));
  const entries = answer.entries.map((e) => ({
    id: e.id,
    entry_type: e.entry_type,
    content: JSON.parse(text(nacl.secretbox.open(b(e.encrypted_data), b(e.data_nonce), key))),
  }));
  return { name, entries };
}

(async () => {
  await sodium.ready;
  const input = JSON.parse(fs.readFileSync(process.argv[2], 'utf8'));
  const out = {};
  out.owner = readFolder(input.ownerView, b(input.ownerPriv));
  out.colleague = readFolder(input.colleagueView, b(input.colleaguePriv));

  // A folder of the peer's own, for the same owner: name and key under the dmk.
  const dmk = nacl.hash(b(input.ownerPriv)).slice(0, 32);
  const folderKey = nacl.randomBytes(32);
  const seal = (bytes, k) => { const n = nacl.randomBytes(24); return [t(nacl.secretbox(bytes, n, k)), t(n)]; };
  const [encName, nameNonce] = seal(utf8(input.folderName), dmk);
  const [encKey, keyNonce] = seal(folderKey, dmk);
  out.bundle = { encrypted_name: encName, name_nonce: nameNonce,
                 owner_encrypted_key: encKey, owner_key_nonce: keyNonce };
  const [noteData, noteNonce] = seal(utf8(JSON.stringify({ title: 'Wi-Fi atelier', notes: 'Clé WPA : « été-2026 »' })), folderKey);
  out.note = { entry_type: 'note', encrypted_data: noteData, data_nonce: noteNonce };
  // The attached file: AES-256-GCM under the folder key, 12-byte IV, tag after the cipher.
  const iv = nacl.randomBytes(12);
  const k = await webcrypto.subtle.importKey('raw', folderKey, 'AES-GCM', false, ['encrypt']);
  const plain = b(input.fileB64);
  const sealedFile = new Uint8Array(await webcrypto.subtle.encrypt({ name: 'AES-GCM', iv }, k, plain));
  const [fileData, fileNonce] = seal(utf8(JSON.stringify({ title: 'Contrat', filename: input.fileName, notes: '' })), folderKey);
  out.file = { entry_type: 'file', encrypted_data: fileData, data_nonce: fileNonce,
               file_iv: t(iv), file: t(sealedFile), mime_type: 'application/octet-stream' };
  process.stdout.write(JSON.stringify(out));
})().catch((e) => { process.stderr.write(String(e && e.stack || e)); process.exit(1); });
