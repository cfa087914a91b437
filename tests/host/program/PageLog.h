// What a page logged through host.log, read back: the numbers of each
// "name v1 v2 ..." line by its name (the last line of a name wins).
#pragma once

#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace hosttest {

inline std::map<std::string, std::vector<double>> Logged(const std::string& out) {
  std::map<std::string, std::vector<double>> lines;
  std::istringstream in(out);
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream words(line);
    std::string name;
    words >> name;
    std::vector<double>& values = lines[name];
    values.clear();
    double v;
    while (words >> v) values.push_back(v);
  }
  return lines;
}

}  // namespace hosttest
