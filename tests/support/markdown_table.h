// Reading the tables of the project's Markdown documents, for the tests that
// hold the documents to the code: a row's cells, and the backticked words of
// a cell.
#pragma once

#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace torveld::test {

// The words of a cell written between backticks, in order.
inline std::vector<std::string> backticked(const std::string& cell) {
    std::vector<std::string> names;
    static const std::regex name("`([^`]+)`");
    for (auto it = std::sregex_iterator(cell.begin(), cell.end(), name); it != std::sregex_iterator(); ++it) {
        names.push_back((*it)[1]);
    }
    return names;
}

// The cells of a table row ("| a | b |"), as written between the bars.
inline std::vector<std::string> cells_of(const std::string& line) {
    std::vector<std::string> cells;
    std::stringstream row(line.substr(1));
    for (std::string cell; std::getline(row, cell, '|');) cells.push_back(cell);
    return cells;
}

}  // namespace torveld::test
