// Makes a scan file from a text table with the columns "x y z intensity r g b classification". The first line may be
// that heading, and the columns after z may be left out. Only a lidar scan keeps the classification. A TABLE of "-"
// is read from the standard input.

#include <quillora/quillora.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <fstream>
#include <iostream>
#include <span>
#include <string>
#include <vector>

using namespace Kestrava::Quillora::SDK::Interface;

namespace {

struct Table {
  std::vector<PZVector3d> positions;
  std::vector<uint8_t> intensities;
  std::vector<PZVector4b> colors;
  std::vector<uint8_t> classifications;
};

constexpr const char* Blanks = " \t\r";

bool addRow(std::string_view line, Table& table) {
  std::array<double, 8> row{};
  size_t count = 0;
  for (size_t start; (start = line.find_first_not_of(Blanks)) != std::string_view::npos; ++count) {
    const std::string_view field = line.substr(start, line.find_first_of(Blanks, start) - start);
    if (count == row.size()) return false;
    const auto [end, error] = std::from_chars(field.begin(), field.end(), row[count]);
    if (error != std::errc() || end != field.end() || !std::isfinite(row[count])) return false;
    if (count >= 3 && (row[count] < 0 || row[count] > 255)) return false;
    line.remove_prefix(start + field.size());
  }
  if (count < 3) return count == 0;

  const auto byte = [&](int column) { return static_cast<uint8_t>(row[column]); };
  table.positions.emplace_back(row.data());
  table.intensities.push_back(byte(3));
  table.colors.emplace_back(byte(4), byte(5), byte(6), 0);
  table.classifications.push_back(byte(7));
  return true;
}

/// A column of zeros is one that the source did not have.
template <class Value>
std::span<const Value> unlessAllZero(const std::vector<Value>& column) {
  if (std::ranges::count(column, Value()) == std::ssize(column)) return {};
  return column;
}

int fail(const std::string& complaint, int status = 1) {
  std::cerr << complaint << '\n';
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  ScanBuilder scan;
  std::vector<std::string> files;
  for (int i = 1; i < argc; ++i) {
    const std::string argument = argv[i];
    if (argument == "--lidar") {
      scan.isLidar = true;
    } else if (argument == "--crs" && i + 1 < argc) {
      scan.coordinateSystem = PZString(argv[++i]).wide();
    } else {
      files.push_back(argument);
    }
  }
  if (files.size() != 2) return fail("usage: quillora-import [--lidar] [--crs NAME] TABLE OUT.pzs", 2);

  std::ios::sync_with_stdio(false);
  std::ifstream file;
  if (files[0] != "-") file.open(files[0]);
  std::istream& input = files[0] == "-" ? std::cin : file;

  Table table;
  std::string line;
  for (size_t number = 1; std::getline(input, line); ++number) {
    const bool isHeading = number == 1 && line.starts_with('x');
    if (!isHeading && !addRow(line, table))
      return fail(files[0] + ": cannot read line " + std::to_string(number) + ": " + line);
  }
  if (!input.eof()) return fail(files[0] + ": cannot be read");

  scan.positions = table.positions;
  scan.intensities = unlessAllZero(table.intensities);
  scan.colors = unlessAllZero(table.colors);
  if (scan.isLidar) scan.classifications = unlessAllZero(table.classifications);
  if (scan.write(PZString(files[1].c_str()).c_str()) != PZCode::Ok)
    return fail(files[1] + ": not written; the log has the cause");
  std::cout << files[1] << ": " << table.positions.size() << " points\n";
}
