// The sending device of a pairing (a signed-in browser), written from the protocol alone:
// it opens a linking request on the service, seals the account's private key for the
// receiving device (secret box under the link's secret, or NaCl box after the commitment,
// the key reveal and the four emojis), and reads a key record back with its rescue code.
// Input (argv[2], JSON): {etape, base, access, ...}. Output (stdout): one JSON object.
'use strict';
const fs = require('fs');
const crypto = require('crypto');
const nacl = require('tweetnacl');

const b64 = (u) => Buffer.from(u).toString('base64');
const deB64 = (s) => new Uint8Array(Buffer.from(s, 'base64'));
const b64url = (u) => Buffer.from(u).toString('base64').replace(/\+/g, '-').replace(/\//g, '_')
  .replace(/=+$/, '');
const sha256 = (...parts) => {
  const h = crypto.createHash('sha256');
  for (const p of parts) h.update(p);
  return new Uint8Array(h.digest());
};

function tableSas(fichier) {
  const t = fs.readFileSync(fichier, 'utf8').split('\n').map((l) => l.trim())
    .filter((l) => l && !l.startsWith('#'));
  if (t.length !== 64 || new Set(t).size !== 64) throw new Error('table des emojis invalide');
  return t;
}

function emojis(fichier, cleNavigateur, cleTelephone) {
  const h = sha256(Buffer.from('brivo-liaison-v1'), cleNavigateur, cleTelephone);
  const i = [h[0] >> 2, ((h[0] & 3) << 4) | (h[1] >> 4), ((h[1] & 15) << 2) | (h[2] >> 6),
    h[2] & 63];
  const t = tableSas(fichier);
  return i.map((k) => t[k]);
}

async function appel(entree, methode, chemin, corps) {
  const r = await fetch(entree.base + chemin, {
    method: methode,
    headers: { Authorization: 'Bearer ' + entree.access, 'Content-Type': 'application/json',
      Accept: 'application/json' },
    body: corps === undefined ? undefined : JSON.stringify(corps),
  });
  const texte = await r.text();
  if (!r.ok) throw new Error(methode + ' ' + chemin + ' : ' + r.status + ' ' + texte);
  return texte ? JSON.parse(texte) : null;
}

async function ouvrir(e) {
  const secret = nacl.randomBytes(32);
  const paire = nacl.box.keyPair();
  const engagement = b64(sha256(paire.publicKey));
  const d = await appel(e, 'POST', '/api/v1/compte/liaisons/',
    { engagement: e.sans_engagement ? undefined : engagement });
  return {
    id: d.id, code: d.code, jeton: d.jeton,
    lien: d.lien_base + '#j=' + d.jeton + '&s=' + b64url(secret),
    secret: b64(secret), navigateur_prive: b64(paire.secretKey),
    navigateur_public: b64(paire.publicKey), engagement,
  };
}

// One move of the sending device, from the record's state.
async function suivre(e) {
  const chemin = '/api/v1/compte/liaisons/' + e.demande.id + '/';
  const d = await appel(e, 'GET', chemin);
  const cleCompte = deB64(e.cle_compte);
  if (d.etat === 'reclamee' && d.mode === 'qr') {
    const nonce = nacl.randomBytes(24);
    const boite = nacl.secretbox(cleCompte, nonce, deB64(e.demande.secret));
    await appel(e, 'POST', chemin + 'cle/', { enveloppe: b64(boite), nonce: b64(nonce) });
    return { action: 'cle', etat: d.etat };
  }
  if (d.etat === 'cle_telephone' && !d.cle_navigateur) {
    const montree = e.tricher ? nacl.box.keyPair().publicKey : deB64(e.demande.navigateur_public);
    await appel(e, 'POST', chemin + 'reveler/', { cle_navigateur: b64(montree) });
    return { action: 'reveler', etat: d.etat,
      emojis: emojis(e.table, deB64(e.demande.navigateur_public), deB64(d.cle_telephone)) };
  }
  if (d.etat === 'cle_telephone' && d.cle_navigateur && e.confirmer) {
    const nonce = nacl.randomBytes(24);
    const boite = nacl.box(cleCompte, nonce, deB64(d.cle_telephone),
      deB64(e.demande.navigateur_prive));
    await appel(e, 'POST', chemin + 'cle/', { enveloppe: b64(boite), nonce: b64(nonce) });
    return { action: 'cle', etat: d.etat };
  }
  if (d.etat === 'cle_telephone' && d.cle_navigateur && e.refuser) {
    await appel(e, 'POST', chemin + 'annuler/', { raison: 'emojis_differents' });
    return { action: 'annuler', etat: d.etat };
  }
  return { action: 'rien', etat: d.etat };
}

// The key record opened with the rescue code (PBKDF2-HMAC-SHA256, 310000 rounds, AES-256-GCM,
// envelope = nonce | cipher | tag).
async function fiche(e) {
  const rec = await appel(e, 'GET', '/chat/crypto/');
  const subtle = crypto.webcrypto.subtle;
  const base = await subtle.importKey('raw', new TextEncoder().encode(e.phrase), 'PBKDF2', false,
    ['deriveKey']);
  const cle = await subtle.deriveKey(
    { name: 'PBKDF2', hash: 'SHA-256', salt: deB64(rec.recovery_salt), iterations: 310000 }, base,
    { name: 'AES-GCM', length: 256 }, false, ['decrypt']);
  const env = deB64(rec.recovery_encrypted_private_key);
  const privee = new Uint8Array(await subtle.decrypt({ name: 'AES-GCM', iv: env.slice(0, 12) },
    cle, env.slice(12)));
  return { privee: b64(privee),
    publique_ok: b64(nacl.scalarMult.base(privee)) === rec.public_key };
}

(async () => {
  const e = JSON.parse(fs.readFileSync(process.argv[2], 'utf8'));
  const etapes = { ouvrir, suivre, fiche };
  process.stdout.write(JSON.stringify(await etapes[e.etape](e)));
})().catch((err) => { console.error(err.stack || String(err)); process.exit(1); });
