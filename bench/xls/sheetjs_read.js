// Reads a workbook with SheetJS and prints the processor time the read took, in milliseconds
// (in-process, without the start of node; processor time so that a busy machine does not blur the
// comparison). Usage: node sheetjs_read.js SHEETJS_DIR FILE
const XLSX = require(process.argv[2] + '/node_modules/xlsx');
const t0 = process.cpuUsage();
XLSX.readFile(process.argv[3]);
const t = process.cpuUsage(t0);
console.log(((t.user + t.system) / 1000).toFixed(1));
