/*
 * Builds workbooks in memory with workbookBytes and compares a text dump of them, made by
 * readXlsx, with the expected one. In the dump a sheet starts with "# name" and its cells read
 * kind:value@format, split by tabs, so one comparison covers cell kinds, number formats, title
 * rows and sheet names.
 */
#include "core/sheets/workbook.h"

#include <gtest/gtest.h>

#include <string>

#include "testing/xlsx_reader.h"

namespace quelvo::sheets {
namespace {

TEST(WorkbookTest, EachCellIsReadBackWithItsKind) {
  Table table;
  table.sheet = "Prestaciones: marzo/abril";
  table.title = {"Prestaciones por obra social", "Consultorio Sur"};
  table.columns = {"Fecha", "Hora", "Paciente", "Visitas", "Copago", "Ausentismo", "Horas"};
  table.rows = {
      {date("2026-03-02"), time(9 * 60 + 15), text("=1+1"), integer(3), money(1500.5),
       percent(0.25), decimal(2.5)},
      {date("2026-03-31"), empty(), text("Núñez, José\tMaría"), integer(0), moneyCents(300050),
       empty(), decimal(0)},
  };
  // The totals row may be shorter than the seven columns: five cells go in and five are read back.
  // Its 450100 cents return as 4501, the sum of 1500.5 and 3000.5.
  table.totals = {text("Total"), empty(), empty(), integer(3), moneyCents(450100)};
  EXPECT_EQ(testing::readXlsx(workbookBytes({table, Table{"Vacía", {}, {"A"}, {}, {}}})),
            "# Prestaciones- marzo-abril\n"
            "s:Prestaciones por obra social\n"
            "s:Consultorio Sur\n"
            "\n"
            "s:Fecha\ts:Hora\ts:Paciente\ts:Visitas\ts:Copago\ts:Ausentismo\ts:Horas\n"
            "d:2026-03-02@dd/mm/yyyy\tt:09:15@hh:mm\ts:=1+1\tn:3@0\tn:1500.5@#,##0.00\t"
            "n:0.25@0.0%\tn:2.5@0.0\n"
            "d:2026-03-31@dd/mm/yyyy\t-\ts:Núñez, José\\tMaría\tn:0@0\tn:3000.5@#,##0.00\t-\t"
            "n:0@0.0\n"
            "s:Total\t-\t-\tn:3@0\tn:4501@#,##0.00\n"
            "# Vacía\n"
            "s:A\n");
}

TEST(WorkbookTest, SheetNamesAreCutAndKeptApart) {
  const std::string longName(40, 'x');
  const std::string text = testing::readXlsx(
      workbookBytes({Table{longName, {}, {"A"}, {}, {}}, Table{longName, {}, {"B"}, {}, {}},
                     Table{"", {}, {"C"}, {}, {}}}));
  // Names stop at 31 characters. The second long one gives up two more for its " 2" (29 + 2 = 31),
  // and an empty name becomes "Hoja".
  EXPECT_EQ(text, "# " + std::string(31, 'x') + "\ns:A\n# " + std::string(29, 'x') +
                      " 2\ns:B\n# Hoja\ns:C\n");
}

}  // namespace
}  // namespace quelvo::sheets
