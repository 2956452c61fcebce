// Reads JSON lines [input] or [input, base] from the file named by the first argument and
// writes one JSON line per input: {"ok":false} or {"ok":true,"href":..,"host":..,"origin":..}.
'use strict';
const fs = require('fs');
const lines = fs.readFileSync(process.argv[2], 'utf8').split('\n');
const out = [];
for (const line of lines) {
  if (line === '') continue;
  const [input, base] = JSON.parse(line);
  let answer;
  try {
    const u = base === undefined ? new URL(input) : new URL(input, base);
    answer = { ok: true, href: u.href, host: u.host, origin: u.origin };
  } catch (e) {
    answer = { ok: false };
  }
  out.push(JSON.stringify(answer));
}
fs.writeFileSync(process.argv[3], out.join('\n') + '\n');
