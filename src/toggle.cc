#include "con.h"

// Placeholder until the toggle controller lands; the run ends after connecting.
void con::toggleSwoop(int64_t, const std::string&, double, const std::vector<std::string>&) {}
