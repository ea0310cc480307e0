// The start-up that the tool cannot shed: a program that links what the tool
// links -- libsimdjson, and with it the shared libstdc++, libgcc_s and libm --
// and picks simdjson's implementation for this processor, as the tool's first
// parse does, then ends. Its time over /bin/true is the dynamic loading and
// relocation of those libraries; the driver times it beside the tool.
#include <simdjson.h>

int main() { return simdjson::get_active_implementation()->name().empty(); }
