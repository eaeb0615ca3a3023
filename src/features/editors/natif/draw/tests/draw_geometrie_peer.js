// Reference answers for the draw geometry: freehand outlines, path data, curve sampling, order
// keys and number texts. Input: one JSON object per line, {kind, ...}; output: one JSON value per
// line, in the same order.
const fs = require('fs')
const path = require('path')

const racine = process.env.NODE_PATH.split(':')[0]
const charger = (p) => import(path.join(racine, p))

function texteEnDouble(h) {
  return Buffer.from(h, 'hex').readDoubleBE(0)
}
function doubleEnTexte(x) {
  const b = Buffer.alloc(8)
  b.writeDoubleBE(x, 0)
  return b.toString('hex')
}

async function main() {
  const pf = require('perfect-freehand')
  const pdp = await charger('path-data-parser/lib/index.js')
  const poc = await charger('points-on-curve/lib/index.js')
  const c2b = await charger('points-on-curve/lib/curve-to-bezier.js')
  const pop = await charger('points-on-path/lib/index.js')
  const fi = await charger('fractional-indexing/src/index.js')
  const lignes = fs.readFileSync(process.argv[2], 'utf8').split('\n').filter((l) => l.length)
  const sortie = []
  const essayer = (f) => {
    try {
      return { ok: f() }
    } catch (e) {
      return { erreur: e.message }
    }
  }
  for (const ligne of lignes) {
    const q = JSON.parse(ligne)
    switch (q.kind) {
      case 'freehand': {
        const contour = pf.getStroke(q.points, {
          size: q.size, thinning: 0.6, smoothing: 0.5, streamline: 0.5,
          easing: (t) => Math.sin((t * Math.PI) / 2),
          simulatePressure: q.simulatePressure, last: q.last,
        })
        const med = (A, B) => [(A[0] + B[0]) / 2, (A[1] + B[1]) / 2]
        const max = contour.length - 1
        const d = contour.length === 0 ? '' : contour.reduce((acc, point, i, arr) => {
          if (i === max) acc.push(point, med(point, arr[0]), 'L', arr[0], 'Z')
          else acc.push(point, med(point, arr[i + 1]))
          return acc
        }, ['M', contour[0], 'Q']).join(' ').replace(/(\s?[A-Z]?,?-?[0-9]*\.[0-9]{0,2})(([0-9]|e|-)*)/g, '$1')
        sortie.push({ contour: contour.map((p) => [doubleEnTexte(p[0]), doubleEnTexte(p[1])]), d })
        break
      }
      case 'chemin':
        sortie.push(essayer(() => {
          const s = pdp.parsePath(q.d)
          const n = pdp.normalize(pdp.absolutize(s))
          return {
            parse: s.map((x) => [x.key].concat(x.data)),
            normal: n.map((x) => [x.key].concat(x.data.map(doubleEnTexte))),
            points: pop.pointsOnPath(q.d, 1, q.distance).map((l) => l.map((p) => p.map(doubleEnTexte))),
          }
        }))
        break
      case 'courbe': {
        const pts = q.points
        sortie.push({
          bezier: pts.length >= 3 ? c2b.curveToBezier(pts).map((p) => p.map(doubleEnTexte)) : null,
          echantillons: poc.pointsOnBezierCurves(q.chaine, q.tolerance, q.distance).map((p) => p.map(doubleEnTexte)),
          simple: poc.simplify(pts, q.distance).map((p) => p.map(doubleEnTexte)),
        })
        break
      }
      case 'cles':
        for (const [a, b] of q.paires)
          sortie.push(essayer(() => fi.generateKeyBetween(a, b)))
        break
      case 'nombres':
        for (const h of q.valeurs) sortie.push(String(texteEnDouble(h)))
        break
      case 'hypot':
        for (const v of q.valeurs) sortie.push(doubleEnTexte(Math.hypot(...v.map(texteEnDouble))))
        break
    }
  }
  process.stdout.write(sortie.map((x) => JSON.stringify(x)).join('\n'))
}
main().catch((e) => { console.error(e); process.exit(1) })
