// Reads a workbook with SheetJS and prints the milliseconds the read took (in-process, without
// the start of node). Usage: node sheetjs_read.js SHEETJS_DIR FILE
const XLSX = require(process.argv[2] + '/node_modules/xlsx');
const t0 = process.hrtime.bigint();
XLSX.readFile(process.argv[3]);
console.log((Number(process.hrtime.bigint() - t0) / 1e6).toFixed(1));
