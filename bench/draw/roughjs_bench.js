// roughjs side of bench_draw: generates the shapes read from the file given as argument (after
// one untimed warm-up pass) and prints the time of each timed pass, in milliseconds, as JSON.
const fs = require('fs')
const rough = require('roughjs')

const entree = JSON.parse(fs.readFileSync(process.argv[2], 'utf8'))
const gen = rough.generator()
const ms = () => Number(process.hrtime.bigint()) / 1e6
let puits = 0
function passe() {
  for (const f of entree.formes) {
    const o = f.options
    let d
    if (f.op === 'rectangle') d = gen.rectangle(0, 0, f.w, f.h, o)
    else if (f.op === 'ellipse') d = gen.ellipse(f.w / 2, f.h / 2, f.w, f.h, o)
    else d = gen.polygon(f.points, o)
    puits += d.sets.length
  }
}
for (let i = 0; i < 3; i++) passe()
const temps = []
for (let i = 0; i < entree.passes; i++) {
  const t = ms()
  passe()
  temps.push(ms() - t)
}
process.stdout.write(JSON.stringify({ temps, puits }))
