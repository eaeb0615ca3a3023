// Signs an update archive as the release tooling does: prints the public key, the detached
// Ed25519 signature of the archive and a signature of other bytes (all base64).
const fs = require('fs');
const nacl = require('tweetnacl');

const archive = fs.readFileSync(process.argv[2]);
const paire = nacl.sign.keyPair();
const b64 = (b) => Buffer.from(b).toString('base64');
process.stdout.write(JSON.stringify({
  cle: b64(paire.publicKey),
  signature: b64(nacl.sign.detached(new Uint8Array(archive), paire.secretKey)),
  autre: b64(nacl.sign.detached(new Uint8Array(Buffer.from('autre archive')), paire.secretKey)),
}));
