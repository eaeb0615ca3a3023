// tweetnacl side of bench_vault: opens the folder of the file given as argument the way the
// app does (folder key under the dmk, every entry's secret box, its JSON read) and prints the
// time of each timed pass, in milliseconds, as JSON.
'use strict';
const fs = require('fs');
const nacl = require('tweetnacl');

const input = JSON.parse(fs.readFileSync(process.argv[2], 'utf8'));
const b = (s) => new Uint8Array(Buffer.from(s, 'base64'));
const dmk = nacl.hash(b(input.priv)).slice(0, 32);
const ms = () => Number(process.hrtime.bigint()) / 1e6;
let puits = 0;
function passe() {
  const k = input.answer.key_blob;
  const key = nacl.secretbox.open(b(k.encrypted_key), b(k.key_nonce), dmk);
  const dec = new TextDecoder('utf-8', { fatal: true });
  for (const e of input.answer.entries) {
    const c = JSON.parse(dec.decode(nacl.secretbox.open(b(e.encrypted_data), b(e.data_nonce), key)));
    puits += c.title.length;
  }
}
for (let i = 0; i < 3; i++) passe();
const temps = [];
for (let i = 0; i < input.passes; i++) {
  const t = ms();
  passe();
  temps.push(ms() - t);
}
process.stdout.write(JSON.stringify({ temps, puits }));
