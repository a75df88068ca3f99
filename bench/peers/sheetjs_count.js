// Reads a workbook with SheetJS (raw values, no formatted text) and prints, per worksheet,
// "sheet<TAB>INDEX<TAB>NAME<TAB>N" with N the cells whose value is not empty, as
// `vantrel-cli dump --count` does. Usage: node sheetjs_count.js SHEETJS_DIR FILE
const XLSX = require(process.argv[2] + '/node_modules/xlsx');
const book = XLSX.readFile(process.argv[3], {cellText: false, cellHTML: false, cellDates: false});
const lines = [];
book.SheetNames.forEach((name, index) => {
  const sheet = book.Sheets[name];
  let n = 0;
  for (const key in sheet) {
    if (key[0] === '!') continue;
    const v = sheet[key].v;
    if (v !== undefined && v !== null && v !== '') ++n;
  }
  lines.push(`sheet\t${index}\t${name}\t${n}`);
});
console.log(lines.join('\n'));
