#include "plan.h"

Plan settle(Known& known, const Decide& decide, const Fetch& fetch) {
  for (;;) {
    Decision decision = decide(known);
    if (auto* plan = std::get_if<Plan>(&decision)) return std::move(*plan);
    fetch(std::get<Need>(decision), known);
  }
}
