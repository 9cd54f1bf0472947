#pragma once
// Trust settings of every URL connection. Servers are verified against the
// system's certificate store plus the CA files added here (tests add their own
// CA). A change applies to connections started after it. Any thread.

#include <string>
#include <vector>

void AddTrustedCAFile(const std::string& path);
void ClearTrustedCAFiles();
std::vector<std::string> GetTrustedCAFiles();
