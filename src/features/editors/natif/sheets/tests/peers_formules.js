// Evaluates formula cases with the reference peers and prints the results as JSON.
// Input (stdin): {"donnees": [[...]], "formules": [...], "formulajs": [[name, args]], "formats": [[code, x]]}
const { HyperFormula } = require('hyperformula');
const langues = require('hyperformula/i18n/languages');
const formulajs = require('@formulajs/formulajs');
const SSF = require('ssf');

function valeur(v) {
  if (v === null || v === undefined) return { t: 'vide' };
  if (typeof v === 'number') return { t: 'n', v };
  if (typeof v === 'boolean') return { t: 'b', v };
  if (typeof v === 'string') return { t: 's', v };
  if (v instanceof Error) return { t: 'e', v: v.message || String(v) };
  if (v.value !== undefined && v.type !== undefined) return { t: 'e', v: v.value };
  return { t: 's', v: String(v) };
}

let entree = '';
process.stdin.on('data', (d) => { entree += d; });
process.stdin.on('end', () => {
  const cas = JSON.parse(entree);
  const sortie = {};
  HyperFormula.registerLanguage('frFR', langues.frFR);
  // Excel-compatible settings: 1900 leap day with serial 1 = 1900-01-01, empty cells read as 0,
  // array arithmetic on, ISO dates read.
  const hf = HyperFormula.buildEmpty({
    licenseKey: 'gpl-v3',
    leapYear1900: true,
    nullDate: { year: 1899, month: 12, day: 31 },
    evaluateNullToZero: true,
    useArrayArithmetic: true,
    dateFormats: ['MM/DD/YYYY', 'MM/DD/YY', 'YYYY/MM/DD'],
    currencySymbol: ['$', 'USD'],
    localeLang: 'en-US',
    ignoreWhiteSpace: 'any',
    caseSensitive: false,
    accentSensitive: true,
  });
  const feuille = hf.getSheetId(hf.addSheet('Feuille1'));
  // A leading quote keeps a text a text ("5" is not the number 5).
  hf.setSheetContent(feuille, (cas.donnees || []).map((ligne) =>
    ligne.map((v) => (typeof v === 'string' ? "'" + v : v))));
  // Every case alone in G1, the cell the engine evaluates it in.
  sortie.hf = (cas.formules || []).map((brut) => {
    // The peer reads the logical constants only as functions.
    const f = brut.replace(/\b(TRUE|FALSE)\b(?!\()/g, '$1()');
    hf.setCellContents({ sheet: feuille, row: 0, col: 6 }, [[f]]);
    return valeur(hf.getCellValue({ sheet: feuille, row: 0, col: 6 }));
  });
  sortie.formulajs = (cas.formulajs || []).map(([nom, args]) => {
    // Dotted names (STDEV.S) are nested objects in the package.
    const fn = nom.split('.').reduce((o, k) => (o ? o[k] : undefined), formulajs);
    try { return valeur(fn(...args)); } catch (e) { return { t: 'e', v: String(e.message) }; }
  });
  sortie.ssf = (cas.formats || []).map(([code, x]) => {
    try { return SSF.format(code, x); } catch (e) { return '!' + e.message; }
  });
  sortie.fr = langues.frFR.functions;
  process.stdout.write(JSON.stringify(sortie));
});
