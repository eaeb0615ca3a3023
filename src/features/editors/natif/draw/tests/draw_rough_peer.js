// Runs the reference hand-drawn generator on a table of cases and prints every drawable: its
// shape, its sets with their ops, and the path text of each set.
const fs = require('fs')
const rough = require('roughjs')

const cases = JSON.parse(fs.readFileSync(process.argv[2], 'utf8'))
const gen = rough.generator()
const out = cases.map((c) => {
  const o = c.options
  const a = c.args
  let d
  switch (c.op) {
    case 'line': d = gen.line(a[0], a[1], a[2], a[3], o); break
    case 'rectangle': d = gen.rectangle(0, 0, a[0], a[1], o); break
    case 'ellipse': d = gen.ellipse(a[0], a[1], a[2], a[3], o); break
    case 'circle': d = gen.circle(a[0], a[1], a[2], o); break
    case 'polygon': d = gen.polygon(a, o); break
    case 'linearPath': d = gen.linearPath(a, o); break
    case 'curve': d = gen.curve(a, o); break
    case 'path': d = gen.path(a, o); break
  }
  return {
    shape: d.shape,
    sets: d.sets.map((s) => ({ type: s.type, ops: s.ops.map((op) => [op.op].concat(op.data)), d: gen.opsToPath(s) }))
  }
})
process.stdout.write(JSON.stringify(out))
