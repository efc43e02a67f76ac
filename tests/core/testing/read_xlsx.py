#!/usr/bin/env python3
"""Prints every sheet of an .xlsx file as a spreadsheet program reads it, for the core's tests.

One line per sheet, "# name", then one line per row with its cells separated by tabs, each as
its kind and value: "s:text", "n:number", "d:YYYY-MM-DD" (a date), "t:HH:MM" (a time of day),
"-" (empty), and "@format" after a number, date or time. Read with openpyxl (Debian's
python3-openpyxl), which reads the file the way Excel and LibreOffice store and read it.
"""
import datetime
import sys

import openpyxl


def cell_text(cell):
    value = cell.value
    if value is None:
        return "-"
    if isinstance(value, str):
        return "s:" + value.replace("\t", "\\t").replace("\n", "\\n")
    fmt = "@" + cell.number_format
    if isinstance(value, datetime.datetime):
        if value.time() == datetime.time(0) and "h" not in cell.number_format:
            return "d:" + value.date().isoformat() + fmt
        return "t:" + value.strftime("%H:%M") + fmt
    if isinstance(value, datetime.time):
        return "t:" + value.strftime("%H:%M") + fmt
    if isinstance(value, datetime.date):
        return "d:" + value.isoformat() + fmt
    if isinstance(value, bool):
        return "b:" + str(value)
    if isinstance(value, (int, float)):
        number = float(value)
        shown = str(int(number)) if number.is_integer() else repr(number)
        return "n:" + shown + fmt
    return "?:" + repr(value)


def main(path):
    book = openpyxl.load_workbook(path)
    for sheet in book.worksheets:
        print("# " + sheet.title)
        for row in sheet.iter_rows():
            cells = [cell_text(cell) for cell in row]
            while cells and cells[-1] == "-":
                cells.pop()
            print("\t".join(cells))


if __name__ == "__main__":
    main(sys.argv[1])
