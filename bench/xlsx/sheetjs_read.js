// Reads a workbook with SheetJS, raw values only (no formatted cell text), and touches every cell
// once. Usage: node sheetjs_read.js SHEETJS_DIR FILE
const XLSX = require(process.argv[2] + '/node_modules/xlsx');
const book = XLSX.readFile(process.argv[3], {cellText: false, cellHTML: false, cellDates: false});
let cells = 0;
for (const name of book.SheetNames) {
  for (const key in book.Sheets[name]) if (key[0] !== '!') ++cells;
}
if (process.argv[4] === '-v') console.log(cells + ' cells');
