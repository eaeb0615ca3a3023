// Verifies ES256 tokens with the jose library: the input holds the public key (SPKI PEM) and
// JWS compact tokens; prints how many verified and the indexes of those that did not.
const fs = require('fs');
const path = require('path');

(async () => {
  const jose = await import(path.join(process.env.NODE_PATH, 'jose', 'dist', 'webapi', 'index.js'));
  const input = JSON.parse(fs.readFileSync(process.argv[2], 'utf8'));
  const key = await jose.importSPKI(input.spki, 'ES256');
  let ok = 0;
  const echecs = [];
  for (let i = 0; i < input.jetons.length; i++) {
    try {
      await jose.compactVerify(input.jetons[i], key);
      ok++;
    } catch (e) {
      echecs.push(i);
    }
  }
  process.stdout.write(JSON.stringify({ ok, echecs }));
})().catch((e) => {
  process.stderr.write(String(e));
  process.exit(1);
});
