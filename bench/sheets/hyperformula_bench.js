// HyperFormula side of bench_sheets: builds the workbook read from the file given as argument,
// times the cold computation and the edits, and prints the times and every formula value as JSON.
// Input: {"contenu": [[...]], "echauffement": [[...]], "decalage", "editions": [{"nom", "ligne",
// "col", "valeurs": [...]}]}. The warm-up workbook (its columns moved right by "decalage") is
// built and edited first, untimed, so that the measured run does not include the JIT warming up.
const fs = require('fs');
const { HyperFormula } = require('hyperformula');

function valeur(v) {
  if (v === null || v === undefined) return ['vide'];
  if (typeof v === 'number') return ['n', v];
  if (typeof v === 'boolean') return ['b', v];
  if (typeof v === 'string') return ['s', v];
  return ['e', v.value];
}

const entree = JSON.parse(fs.readFileSync(process.argv[2], 'utf8'));
const config = {
  licenseKey: 'gpl-v3',
  leapYear1900: true,
  nullDate: { year: 1899, month: 12, day: 31 },
  evaluateNullToZero: true,
  useArrayArithmetic: true,
  caseSensitive: false,
  maxRows: 1048576,
};
const ms = () => Number(process.hrtime.bigint()) / 1e6;

if (entree.echauffement) {
  const hf = HyperFormula.buildFromArray(entree.echauffement, config);
  for (const e of entree.editions)
    for (const v of e.valeurs) hf.setCellContents({ sheet: 0, row: e.ligne, col: e.col + entree.decalage }, [[v]]);
  hf.destroy();
}

let t = ms();
const hf = HyperFormula.buildFromArray(entree.contenu, config);
const sortie = { froid: ms() - t, editions: {} };

for (const e of entree.editions) {
  const temps = [];
  for (const v of e.valeurs) {
    t = ms();
    hf.setCellContents({ sheet: 0, row: e.ligne, col: e.col }, [[v]]);
    temps.push(ms() - t);
  }
  sortie.editions[e.nom] = temps;
}

const valeurs = hf.getSheetValues(0);
sortie.formules = [];
entree.contenu.forEach((ligne, r) => ligne.forEach((c, col) => {
  if (typeof c === 'string' && c.startsWith('=')) sortie.formules.push([r, col, ...valeur(valeurs[r][col])]);
}));
process.stdout.write(JSON.stringify(sortie));
