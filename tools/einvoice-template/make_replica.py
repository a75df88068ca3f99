#!/usr/bin/env python3
"""Makes a replica of the e-invoice platform's batch-issue import template for tests and benchmarks.

The replica has the layout the platform's template is known to have: eleven sheets in their order
and hidden states, a merged instruction in row 1, a note per column in row 2 (required, length),
the headers in row 3, data from row 4, panes frozen at B4, text-formatted column styles (number
format 49), drop-down lists through data validations on rows 4 to 1001 that point to hidden sheets
through defined names (or hold an inline list), the version stamp in excelVersion!A4, inline
strings written as numeric character references and <dimension ref="A1"/>. Every text in it is
made up here; nothing is taken from a downloaded template.

Standard library only, so any python3 runs it:
    python3 tools/einvoice-template/make_replica.py OUT.xlsx
        [--version pt:20260401] [--shuffle-columns SEED] [--big-sheet-mb N]
The replica in tests/fixtures/invoicefile/ was made with the defaults (and the shuffled one with
--shuffle-columns 7); the benchmark makes its own with --big-sheet-mb 5.
"""
import argparse
import random
import zipfile

NEWEST_VERSION = "pt:20260401"

# Sheet 1-发票基本信息, columns A to AM: header (a "\n" is a line break in the cell) and the row-2
# note. Every header text is this replica's own.
INVOICE_COLUMNS = [
    ("发票流水号", "必填\n(限20字符)"),
    ("发票类型", "必填"),
    ("特定业务类型", "选填"),
    ("是否含税", "必填"),
    ("受票方自然人标识", "选填"),
    ("购买方名称", "必填\n(限100字符)"),
    ("购买方纳税人\n识别号", "专票必填\n(限20字符)"),
    ("购买方证件类型", "选填"),
    ("购买方证件号码", "选填\n(限30字符)"),
    ("购买方国籍\n(地区)", "选填"),
    ("购买方地址", "选填\n(限100字符)"),
    ("购买方所在省", "选填"),
    ("购买方所在市", "选填"),
    ("购买方所在区县", "选填"),
    ("购买方所在街道", "选填"),
    ("购买方详细地址", "选填\n(限100字符)"),
    ("购买方电话", "选填\n(限50字符)"),
    ("购买方开户银行", "选填\n(限100字符)"),
    ("购买方银行账号", "选填\n(限100字符)"),
    ("是否展示购买方\n地址电话", "选填"),
    ("是否展示购买方\n银行账号", "选填"),
    ("销售方开户行", "选填\n(限100字符)"),
    ("备注", "选填\n(限230字符)"),
    ("是否展示销售方\n地址电话", "选填"),
    ("是否展示销售方\n银行账号", "选填"),
    ("经办人姓名", "选填\n(限20字符)"),
    ("经办人证件类型", "选填"),
    ("经办人证件号码", "选填\n(限30字符)"),
    ("经办人国籍\n(地区)", "选填"),
    ("经办人自然人\n纳税人识别号", "选填\n(限20字符)"),
    ("放弃享受减按1%\n征收率原因", "选填"),
    ("收件人邮箱", "选填\n(限100字符)"),
    ("收件人手机号", "选填\n(限11字符)"),
    ("指定开票人", "选填"),
    ("销售方地址", "选填\n(限100字符)"),
    ("销售方电话", "选填\n(限50字符)"),
    ("销售方银行账号", "选填\n(限100字符)"),
    ("收款人", "选填\n(限16字符)"),
    ("复核人", "选填\n(限16字符)"),
]

# Sheet 2-发票明细信息, columns A to N.
LINE_COLUMNS = [
    ("发票流水号", "必填\n(限20字符)"),
    ("项目名称", "必填\n(限100字符)"),
    ("商品和服务\n税收编码", "必填\n(限20字符)"),
    ("规格型号", "选填\n(限40字符)"),
    ("单位", "选填\n(限22字符)"),
    ("数量", "选填\n(限16字符)"),
    ("单价", "选填\n(限16字符)"),
    ("金额", "必填\n(两位小数)"),
    ("税率", "必填\n(如0.13)"),
    ("折扣金额", "选填\n(两位小数)"),
    ("是否使用\n优惠政策", "选填"),
    ("优惠政策类型", "选填"),
    ("即征即退类型", "选填"),
    ("煤炭种类", "选填"),
]

SPECIAL_COLUMNS = [
    ("发票流水号", "必填\n(限20字符)"),
    ("特定业务类型", "必填"),
    ("建筑服务发生地", "选填"),
    ("建筑项目名称", "选填\n(限80字符)"),
    ("不动产单元代码", "选填"),
    ("运输工具种类", "选填"),
]

EXTRA_COLUMNS = [
    ("发票流水号", "必填\n(限20字符)"),
    ("附加要素名称", "必填\n(限20字符)"),
    ("附加要素类型", "必填"),
    ("附加要素值", "必填\n(限200字符)"),
]

# Drop-down lists of the replica: (sheet, column letter, values).
INVOICE_TYPES = ["增值税专用发票", "普通发票"]
POLICY_TYPES = ["免税", "不征税", "简易征收", "按3%简易征收", "按5%简易征收", "先征后退",
                "100%先征后退", "50%先征后退", "即征即退30%", "稀土产品"]
ID_TYPES = ["居民身份证", "护照", "港澳居民来往内地通行证", "台湾居民来往大陆通行证",
            "外国人永久居留身份证", "统一社会信用代码"]
REFUND_TYPES = ["软件产品", "资源综合利用产品", "风力发电"]
COAL_TYPES = ["原煤", "洗选煤", "其他煤炭"]
VEHICLE_TYPES = ["火车", "飞机", "汽车", "轮船", "其他"]
COUNTRIES = ["中国", "中国香港", "中国澳门", "中国台湾", "新加坡", "日本", "韩国", "美国",
             "英国", "德国", "法国"]
PROVINCES = ["北京市", "天津市", "河北省", "山西省", "内蒙古自治区", "辽宁省", "吉林省",
             "黑龙江省", "上海市", "江苏省", "浙江省", "安徽省", "福建省", "江西省", "山东省",
             "河南省", "湖北省", "湖南省", "广东省", "广西壮族自治区", "海南省", "重庆市",
             "四川省", "贵州省", "云南省", "西藏自治区", "陕西省", "甘肃省", "青海省",
             "宁夏回族自治区", "新疆维吾尔自治区"]


def ncr(text):
    """XML text with &, <, > escaped and every non-ASCII character as a numeric reference."""
    out = []
    for ch in text:
        if ch == "&":
            out.append("&amp;")
        elif ch == "<":
            out.append("&lt;")
        elif ch == ">":
            out.append("&gt;")
        elif ord(ch) > 127:
            out.append("&#%d;" % ord(ch))
        else:
            out.append(ch)
    return "".join(out)


def col_letter(index):
    name = ""
    index += 1
    while index:
        index, rem = divmod(index - 1, 26)
        name = chr(65 + rem) + name
    return name


def cell(col, row, text, style):
    return '<c r="%s%d" s="%d" t="inlineStr"><is><t>%s</t></is></c>' % (
        col_letter(col), row, style, ncr(text))


def row_xml(row, texts, style, height=None):
    attrs = ' r="%d" spans="1:%d"' % (row, max(1, len(texts)))
    if height:
        attrs += ' ht="%s" customHeight="1"' % height
    cells = "".join(cell(i, row, t, style) for i, t in enumerate(texts) if t != "")
    return "<row%s>%s</row>" % (attrs, cells)


SHEET_HEAD = ('<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n'
              '<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" '
              'xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships">')

# Cell styles (cellXfs): 0 default, 1 text for data, 2 header (bold, wrapped), 3 note (wrapped),
# 4 instruction (wrapped, left aligned, top).
TEXT_STYLE, HEADER_STYLE, NOTE_STYLE, TITLE_STYLE = 1, 2, 3, 4


def entry_sheet(columns, title, validations, empty_rows=()):
    """A visible sheet: title row, notes, headers, frozen panes, text columns, validations."""
    last = col_letter(len(columns) - 1)
    parts = [SHEET_HEAD, '<dimension ref="A1"/>',
             '<sheetViews><sheetView tabSelected="0" workbookViewId="0">'
             '<pane xSplit="1" ySplit="3" topLeftCell="B4" activePane="bottomRight" state="frozen"/>'
             '<selection pane="topRight"/><selection pane="bottomLeft"/>'
             '<selection pane="bottomRight" activeCell="B4" sqref="B4"/></sheetView></sheetViews>',
             '<sheetFormatPr defaultRowHeight="15"/><cols>']
    for i, (header, _) in enumerate(columns):
        width = 24 if len(header) > 6 else 16
        parts.append('<col min="%d" max="%d" width="%d" style="%d" customWidth="1"/>'
                     % (i + 1, i + 1, width, TEXT_STYLE))
    parts.append("</cols><sheetData>")
    parts.append(row_xml(1, [title], TITLE_STYLE, height="60"))
    parts.append(row_xml(2, [note for _, note in columns], NOTE_STYLE, height="30"))
    parts.append(row_xml(3, [header for header, _ in columns], HEADER_STYLE, height="30"))
    for r in empty_rows:
        # An empty, formatted row below the headers, as a template saved after clearing rows has.
        parts.append('<row r="%d" spans="1:%d" s="%d" customFormat="1"><c r="A%d" s="%d"/></row>'
                     % (r, len(columns), TEXT_STYLE, r, TEXT_STYLE))
    parts.append("</sheetData>")
    parts.append('<mergeCells count="1"><mergeCell ref="A1:%s1"/></mergeCells>' % last)
    if validations:
        parts.append('<dataValidations count="%d">' % len(validations))
        for col, formula in validations:
            letter = col_letter(col)
            parts.append('<dataValidation type="list" allowBlank="1" showInputMessage="1" '
                         'showErrorMessage="1" errorTitle="%s" error="%s" sqref="%s4:%s1001">'
                         '<formula1>%s</formula1></dataValidation>'
                         % (ncr("输入有误"), ncr("请从下拉列表中选择"), letter, letter,
                            formula.replace("&", "&amp;").replace('"', "&quot;")))
        parts.append("</dataValidations>")
    parts.append('<pageMargins left="0.7" right="0.7" top="0.75" bottom="0.75" header="0.3" '
                 'footer="0.3"/></worksheet>')
    return "".join(parts)


def list_sheet(columns_of_values, first_row=1):
    """A hidden sheet of lists: each entry of columns_of_values fills one column from first_row."""
    height = max(len(v) for v in columns_of_values)
    rows = []
    for r in range(height):
        cells = "".join(cell(c, first_row + r, values[r], 0)
                        for c, values in enumerate(columns_of_values) if r < len(values))
        rows.append('<row r="%d">%s</row>' % (first_row + r, cells))
    return (SHEET_HEAD + '<dimension ref="A1"/><sheetData>' + "".join(rows) +
            "</sheetData></worksheet>")


def version_sheet(version):
    rows = [row_xml(1, ["模板版本"], 0), row_xml(2, ["请勿修改本页内容"], 0),
            row_xml(3, ["version"], 0), row_xml(4, [version], 0)]
    return SHEET_HEAD + '<dimension ref="A1"/><sheetData>' + "".join(rows) + "</sheetData></worksheet>"


def streets_sheet(target_bytes):
    """The big hidden sheet of streets: rows of code, name and parent until about target_bytes."""
    rows, size, r = [], 0, 1
    rng = random.Random(42)
    syllables = "东西南北中华兴和平安新民康宁阳光明德福山河湖海城镇村街道路"
    while r <= 40 or size < target_bytes:
        name = "".join(rng.choice(syllables) for _ in range(rng.randint(2, 5))) + "街道"
        code = "%012d" % (110000000000 + r * 1000)
        text = row_xml(r, [code, name, PROVINCES[r % len(PROVINCES)]], 0)
        rows.append(text)
        size += len(text)
        r += 1
    return SHEET_HEAD + '<dimension ref="A1"/><sheetData>' + "".join(rows) + "</sheetData></worksheet>"


def styles():
    return ('<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n'
            '<styleSheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">'
            '<fonts count="2"><font><sz val="11"/><name val="&#23435;&#20307;"/><charset val="134"/></font>'
            '<font><b/><sz val="11"/><name val="&#23435;&#20307;"/><charset val="134"/></font></fonts>'
            '<fills count="2"><fill><patternFill patternType="none"/></fill>'
            '<fill><patternFill patternType="gray125"/></fill></fills>'
            '<borders count="1"><border><left/><right/><top/><bottom/><diagonal/></border></borders>'
            '<cellStyleXfs count="1"><xf numFmtId="0" fontId="0" fillId="0" borderId="0"/></cellStyleXfs>'
            '<cellXfs count="5"><xf numFmtId="0" fontId="0" fillId="0" borderId="0" xfId="0"/>'
            '<xf numFmtId="49" fontId="0" fillId="0" borderId="0" xfId="0" applyNumberFormat="1"/>'
            '<xf numFmtId="49" fontId="1" fillId="0" borderId="0" xfId="0" applyNumberFormat="1" '
            'applyFont="1" applyAlignment="1"><alignment horizontal="center" vertical="center" '
            'wrapText="1"/></xf>'
            '<xf numFmtId="49" fontId="0" fillId="0" borderId="0" xfId="0" applyNumberFormat="1" '
            'applyAlignment="1"><alignment horizontal="center" vertical="center" wrapText="1"/></xf>'
            '<xf numFmtId="49" fontId="0" fillId="0" borderId="0" xfId="0" applyNumberFormat="1" '
            'applyAlignment="1"><alignment horizontal="left" vertical="top" wrapText="1"/></xf>'
            '</cellXfs><cellStyles count="1"><cellStyle name="Normal" xfId="0" builtinId="0"/>'
            '</cellStyles></styleSheet>')


def shuffled(columns, seed):
    """The columns in another order, the first one (the serial number) kept first."""
    rest = columns[1:]
    random.Random(seed).shuffle(rest)
    return [columns[0]] + rest


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("output")
    parser.add_argument("--version", default=NEWEST_VERSION, help="stamp in excelVersion!A4")
    parser.add_argument("--shuffle-columns", type=int, metavar="SEED",
                        help="put the columns of both filled sheets in another order")
    parser.add_argument("--big-sheet-mb", type=float, default=0,
                        help="make the hidden sheet xzqhjdxz about this many megabytes of XML")
    args = parser.parse_args()

    invoice_columns, line_columns = list(INVOICE_COLUMNS), list(LINE_COLUMNS)
    if args.shuffle_columns is not None:
        invoice_columns = shuffled(invoice_columns, args.shuffle_columns)
        line_columns = shuffled(line_columns, args.shuffle_columns + 1)

    def where(columns, header):
        return [h for h, _ in columns].index(header)

    # Lists by defined name (on hidden sheets), by a range on a hidden sheet, and inline.
    invoice_validations = [
        (where(invoice_columns, "发票类型"), "fplx"),
        (where(invoice_columns, "是否含税"), '"是,否"'),
        (where(invoice_columns, "购买方证件类型"), "sfzjlx!$A$1:$A$%d" % len(ID_TYPES)),
        (where(invoice_columns, "购买方国籍\n(地区)"), "gjhdq"),
        (where(invoice_columns, "购买方所在省"), "sf"),
        (where(invoice_columns, "是否展示购买方\n地址电话"), '"是,否"'),
    ]
    line_validations = [
        (where(line_columns, "是否使用\n优惠政策"), '"是,否"'),
        (where(line_columns, "优惠政策类型"), "yhzclx"),
        (where(line_columns, "即征即退类型"), "'jtgjlx'!$B$1:$B$%d" % len(REFUND_TYPES)),
        (where(line_columns, "煤炭种类"), "mtzl"),
    ]
    sheets = [
        ("1-发票基本信息", None,
         entry_sheet(invoice_columns, "填写说明：每行一张发票，发票流水号用于关联明细信息。",
                     invoice_validations)),
        ("sfzjlx", "hidden", list_sheet([ID_TYPES, [], INVOICE_TYPES])),
        ("excelVersion", "hidden", version_sheet(args.version)),
        ("gjhdq", "hidden", list_sheet([COUNTRIES])),
        ("xzqhjdxz", "hidden", streets_sheet(int(args.big_sheet_mb * 1024 * 1024))),
        ("2-发票明细信息", None,
         entry_sheet(line_columns, "填写说明：每行一条明细，发票流水号须与发票基本信息一致。",
                     line_validations, empty_rows=(4, 5))),
        ("3-特定业务信息", None,
         entry_sheet(SPECIAL_COLUMNS, "填写说明：特定业务的补充信息。", [])),
        ("xzqhdm", "hidden", list_sheet([PROVINCES])),
        ("xzqhdmJzfw", "hidden", list_sheet([PROVINCES, POLICY_TYPES, COAL_TYPES])),
        ("jtgjlx", "hidden", list_sheet([VEHICLE_TYPES, REFUND_TYPES])),
        ("4-附加要素信息", None, entry_sheet(EXTRA_COLUMNS, "填写说明：附加要素。", [])),
    ]
    defined = [
        ("fplx", "sfzjlx!$C$1:$C$%d" % len(INVOICE_TYPES)),
        ("gjhdq", "gjhdq!$A$1:$A$%d" % len(COUNTRIES)),
        ("mtzl", "xzqhdmJzfw!$C$1:$C$%d" % len(COAL_TYPES)),
        ("sf", "xzqhdm!$A$1:$A$%d" % len(PROVINCES)),
        ("yhzclx", "xzqhdmJzfw!$B$1:$B$%d" % len(POLICY_TYPES)),
    ]
    # The platform's template has hundreds of names, one per region's list of streets.
    for i in range(1, 301):
        defined.append(("_%06d" % (110000 + i * 100), "xzqhjdxz!$B$%d:$B$%d" % (i, i + 10)))
    defined.sort()

    content_types = ['<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n'
                     '<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">'
                     '<Default Extension="rels" '
                     'ContentType="application/vnd.openxmlformats-package.relationships+xml"/>'
                     '<Default Extension="xml" ContentType="application/xml"/>'
                     '<Override PartName="/xl/workbook.xml" ContentType="application/'
                     'vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml"/>']
    workbook_rels = ['<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n'
                     '<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/'
                     'relationships">']
    workbook_sheets = []
    for i, (name, state, _) in enumerate(sheets, start=1):
        content_types.append('<Override PartName="/xl/worksheets/sheet%d.xml" ContentType="'
                             'application/vnd.openxmlformats-officedocument.spreadsheetml.'
                             'worksheet+xml"/>' % i)
        workbook_rels.append('<Relationship Id="rId%d" Type="http://schemas.openxmlformats.org/'
                             'officeDocument/2006/relationships/worksheet" '
                             'Target="worksheets/sheet%d.xml"/>' % (i, i))
        workbook_sheets.append('<sheet name="%s" sheetId="%d"%s r:id="rId%d"/>'
                               % (ncr(name), i, ' state="%s"' % state if state else "", i))
    n = len(sheets)
    workbook_rels.append('<Relationship Id="rId%d" Type="http://schemas.openxmlformats.org/'
                         'officeDocument/2006/relationships/styles" Target="styles.xml"/>'
                         % (n + 1))
    workbook_rels.append("</Relationships>")
    content_types.append('<Override PartName="/xl/styles.xml" ContentType="application/'
                         'vnd.openxmlformats-officedocument.spreadsheetml.styles+xml"/>'
                         '<Override PartName="/docProps/app.xml" ContentType="application/'
                         'vnd.openxmlformats-officedocument.extended-properties+xml"/>'
                         '<Override PartName="/docProps/core.xml" ContentType="application/'
                         'vnd.openxmlformats-package.core-properties+xml"/></Types>')
    workbook = ('<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n'
                '<workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" '
                'xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships">'
                '<bookViews><workbookView activeTab="0"/></bookViews><sheets>' +
                "".join(workbook_sheets) + "</sheets><definedNames>" +
                "".join('<definedName name="%s">%s</definedName>' % (name, ref)
                        for name, ref in defined) +
                '</definedNames><calcPr calcId="191029"/></workbook>')
    root_rels = ('<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n'
                 '<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/'
                 'relationships"><Relationship Id="rId1" Type="http://schemas.openxmlformats.org/'
                 'officeDocument/2006/relationships/officeDocument" Target="xl/workbook.xml"/>'
                 '<Relationship Id="rId2" Type="http://schemas.openxmlformats.org/package/2006/'
                 'relationships/metadata/core-properties" Target="docProps/core.xml"/>'
                 '<Relationship Id="rId3" Type="http://schemas.openxmlformats.org/officeDocument/'
                 '2006/relationships/extended-properties" Target="docProps/app.xml"/>'
                 '</Relationships>')
    app = ('<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n'
           '<Properties xmlns="http://schemas.openxmlformats.org/officeDocument/2006/'
           'extended-properties"><Application>Replica</Application></Properties>')
    core = ('<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n'
            '<cp:coreProperties xmlns:cp="http://schemas.openxmlformats.org/package/2006/metadata/'
            'core-properties" xmlns:dc="http://purl.org/dc/elements/1.1/">'
            '<dc:title>replica</dc:title></cp:coreProperties>')

    members = [("[Content_Types].xml", "".join(content_types)), ("_rels/.rels", root_rels),
               ("docProps/app.xml", app), ("docProps/core.xml", core),
               ("xl/workbook.xml", workbook),
               ("xl/_rels/workbook.xml.rels", "".join(workbook_rels)),
               ("xl/styles.xml", styles())]
    for i, (_, _, xml) in enumerate(sheets, start=1):
        members.append(("xl/worksheets/sheet%d.xml" % i, xml))
    with zipfile.ZipFile(args.output, "w", zipfile.ZIP_DEFLATED) as archive:
        for name, text in members:
            info = zipfile.ZipInfo(name, date_time=(2026, 4, 1, 0, 0, 0))
            info.compress_type = zipfile.ZIP_DEFLATED
            archive.writestr(info, text.encode("utf-8"))


if __name__ == "__main__":
    main()
