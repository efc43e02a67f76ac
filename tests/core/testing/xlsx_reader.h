// Reads an .xlsx file back the way a spreadsheet program does, through Python's openpyxl
// (read_xlsx.py beside this file): one text per sheet, "# name" and a line per row, each cell as
// its kind and value ("s:Pérez", "n:3000.5@#,##0.00", "d:2026-03-02@dd/mm/yyyy", "-").
#ifndef QUELVO_TESTS_CORE_TESTING_XLSX_READER_H_
#define QUELVO_TESTS_CORE_TESTING_XLSX_READER_H_

#include <stdio.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

namespace quelvo::testing {

// The sheets of `bytes` as read_xlsx.py prints them; "error: …" when it could not read them.
inline std::string readXlsx(std::string_view bytes) {
  namespace fs = std::filesystem;
  const fs::path file =
      fs::temp_directory_path() / ("quelvo-xlsx-test-" + std::to_string(::getpid()) + ".xlsx");
  {
    std::ofstream out(file, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }
  const fs::path script = fs::path(__FILE__).parent_path() / "read_xlsx.py";
  // Debian's own Python, which python3-openpyxl installs into (a python3 earlier on the PATH
  // may be another one).
  const std::string python = fs::exists("/usr/bin/python3") ? "/usr/bin/python3" : "python3";
  const std::string command = python + " '" + script.string() + "' '" + file.string() + "' 2>&1";
  std::string text;
  if (FILE* pipe = ::popen(command.c_str(), "r")) {
    std::array<char, 4096> chunk{};
    size_t read = 0;
    while ((read = fread(chunk.data(), 1, chunk.size(), pipe)) > 0) text.append(chunk.data(), read);
    if (::pclose(pipe) != 0) text = "error: " + text;
  } else {
    text = "error: no pude correr python3";
  }
  std::error_code ignored;
  fs::remove(file, ignored);
  return text;
}

}  // namespace quelvo::testing

#endif  // QUELVO_TESTS_CORE_TESTING_XLSX_READER_H_
