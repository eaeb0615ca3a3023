// Prints, one per line, what fr-FR Intl gives for each input line "kind value".
const lines = require('fs').readFileSync(0, 'utf8').split('\n').filter(Boolean);
const num = new Intl.NumberFormat('fr-FR', { maximumFractionDigits: 3 });
const eur = new Intl.NumberFormat('fr-FR', { style: 'currency', currency: 'EUR' });
const eur0 = new Intl.NumberFormat('fr-FR', { style: 'currency', currency: 'EUR', maximumFractionDigits: 0, minimumFractionDigits: 0 });
const day = new Intl.DateTimeFormat('fr-FR', { day: 'numeric', month: 'short', year: 'numeric' });
const full = new Intl.DateTimeFormat('fr-FR', { weekday: 'long', day: 'numeric', month: 'long', year: 'numeric', hour: '2-digit', minute: '2-digit' });
for (const line of lines) {
  const [kind, value] = line.split(' ');
  if (kind === 'number') console.log(num.format(Number(value)));
  else if (kind === 'euros') console.log(eur.format(Number(value)));
  else if (kind === 'euros0') console.log(eur0.format(Number(value)));
  else if (kind === 'date') { const [y, m, d] = value.split('-').map(Number); console.log(day.format(new Date(y, m - 1, d))); }
  else if (kind === 'exacte') { const [y, m, d, h, mi] = value.split(/[-T:]/).map(Number); console.log(full.format(new Date(y, m - 1, d, h, mi))); }
}
