#include "testing/faulty_launch.h"

#include <filesystem>
#include <utility>

#include "testing/within.h"

namespace testing_i3 {

Scene calmI3(bool windowExists, Fault fault) {
  Win placed{.id = kNewId, .marks = {"i3swoop"}, .frame = {0, 0, 1280, 213}};
  Scene scene{.fault = std::move(fault)};
  if (windowExists) scene.before = {.windows = {placed}};
  placed.workspace = "__i3_scratch";
  scene.after = {.windows = {placed}};
  return scene;
}

void start(ToolSession& run, rlim_t addressSpace) {
  run.start({"--", run.program()}, {.addressSpace = addressSpace});
}

void playUntil(ToolSession& run, size_t requests, const std::string& title) {
  bool reported = false;
  eventually([&] {
    if (run.fake.requests().size() >= requests || run.ended()) return true;
    // Once, as i3 does, and only once the program runs: the tool has had
    // the subscription's reply by then, so the event cannot come before it.
    if (reported || !std::filesystem::exists(run.recordPath()) || run.windowSubscriptions() == 0) return false;
    run.sendWindowEvent(windowEvent({.id = kNewId, .title = title}));
    reported = true;
    return false;
  });
}

std::vector<std::string> requestTexts(const ToolSession& run) {
  std::vector<std::string> out;
  for (const auto& r : run.fake.requests()) out.push_back(std::to_string(r.type) + " " + r.payload);
  return out;
}

}  // namespace testing_i3
