// Reads message texts (a JSON array in the file named by the one argument) and prints, for each, what the ECMAScript patterns
// of the message text give: the segments (kind and text), the plain preview, the mention ids
// and the emoji-only count (Intl.Segmenter). The agents named are "lea" and "compta".
const input = JSON.parse(require('fs').readFileSync(process.argv[2], 'utf8'));

const MENTION = /@\[(\d+)\]/g;
const AGENT = /(^|\s)@([\p{L}][\p{L}_-]*)/gu;
const LINKS = /(https?:\/\/[^\s<>"]+[^\s<>".,;:!?)\]])|(www\.[^\s<>"]+[^\s<>".,;:!?)\]])|([A-Za-z0-9._%+-]+@[A-Za-z0-9.-]+\.[A-Za-z]{2,})|(\+?\d[\d .-]{7,}\d)/g;
const MARKUP = /```([\s\S]+?)```|`([^`\n]+)`|\*([^*\n]+)\*|_([^_\n]+)_|~([^~\n]+)~/g;
const EMOJI = /^(?:[\u{1F000}-\u{1FAFF}\u{2600}-\u{27BF}\u{2B00}-\u{2BFF}\u{1F1E6}-\u{1F1FF}][\u{FE0F}\u{200D}\u{1F3FB}-\u{1F3FF}\u{E0020}-\u{E007F}\u{20E3}]*(?:\u{200D}[\u{1F000}-\u{1FAFF}\u{2600}-\u{27BF}][\u{FE0F}\u{1F3FB}-\u{1F3FF}]*)*\s*)+$/u;

const fold = (s) => s.normalize('NFD').replace(/\p{Mn}/gu, '').toLowerCase();
const agentOf = (w) => (['lea', 'compta'].includes(fold(w)) ? 'compta' : null);

function segments(text) {
  const c = [];
  for (const m of text.matchAll(MENTION)) c.push({ s: m.index, e: m.index + m[0].length, k: 'mention', t: m[0] });
  for (const m of text.matchAll(AGENT)) {
    if (!agentOf(m[2])) continue;
    const s = m.index + m[1].length;
    c.push({ s, e: m.index + m[0].length, k: 'agent', t: '@' + m[2] });
  }
  const fixed = c.length;
  for (const m of text.matchAll(LINKS)) {
    const s = m.index, e = s + m[0].length;
    let over = false;
    for (let i = 0; i < fixed; ++i) if (s < c[i].e && c[i].s < e) over = true;
    if (over) continue;
    c.push({ s, e, k: m[1] || m[2] ? 'url' : m[3] ? 'email' : 'phone', t: m[0] });
  }
  c.sort((a, b) => a.s - b.s);
  const out = [];
  let cur = 0;
  for (const x of c) {
    if (x.s < cur) continue;
    if (x.s > cur) out.push(['plain', text.slice(cur, x.s)]);
    out.push([x.k, x.t]);
    cur = x.e;
  }
  if (cur < text.length) out.push(['plain', text.slice(cur)]);
  return out;
}

function preview(text) {
  return text.replace(MENTION, (_, id) => '@' + 'U' + id)
    .replace(MARKUP, (...g) => g.slice(1, 6).find((x) => x !== undefined) ?? '')
    .replace(/\n/g, ' ');
}

function emojiOnly(text) {
  const t = text.trim();
  if (!t || t.length > 80 || !EMOJI.test(t)) return 0;
  let n = 0;
  for (const { segment } of new Intl.Segmenter('fr', { granularity: 'grapheme' }).segment(t))
    if (segment.trim()) ++n;
  return n;
}

process.stdout.write(JSON.stringify(input.map((t) => ({
  segments: segments(t),
  preview: preview(t),
  mentions: [...t.matchAll(MENTION)].map((m) => Number(m[1])),
  emoji: emojiOnly(t),
}))));
