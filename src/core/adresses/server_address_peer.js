// Reads [{kind, input, base}] as JSON on stdin; prints the WHATWG URL answers as JSON.
let text = '';
process.stdin.on('data', (d) => { text += d; });
process.stdin.on('end', () => {
  const out = JSON.parse(text).map((c) => {
    try {
      if (c.kind === 'origin') return new URL(c.input).origin;
      return new URL(c.input, c.base).href;
    } catch (e) {
      return null;
    }
  });
  process.stdout.write(JSON.stringify(out));
});
