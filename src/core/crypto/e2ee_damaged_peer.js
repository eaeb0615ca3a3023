// Peer of the damaged-values test: seals the given plain bytes with tweetnacl, as another
// client would, under a secret key and in a box to a recipient.
// Input: a JSON file (argv[2]) {key, senderPriv, recipientPub, plains: [hex]}; output: JSON.
'use strict';
const fs = require('fs');
const nacl = require('tweetnacl');

const b = (s) => new Uint8Array(Buffer.from(s, 'base64'));
const t = (u) => Buffer.from(u).toString('base64');

const input = JSON.parse(fs.readFileSync(process.argv[2], 'utf8'));
const out = { secretbox: [], box: [] };
for (const hex of input.plains) {
  const plain = new Uint8Array(Buffer.from(hex, 'hex'));
  const n1 = nacl.randomBytes(24);
  out.secretbox.push({ cipher: t(nacl.secretbox(plain, n1, b(input.key))), nonce: t(n1) });
  const n2 = nacl.randomBytes(24);
  out.box.push({ cipher: t(nacl.box(plain, n2, b(input.recipientPub), b(input.senderPriv))), nonce: t(n2) });
}
process.stdout.write(JSON.stringify(out));
