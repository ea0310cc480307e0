// Bounds for tests of blocking code: a fault must fail the test, not hang it.
#pragma once

#include <chrono>
#include <condition_variable>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <memory>
#include <mutex>
#include <thread>

namespace testing_i3 {

// Runs `work` on its own thread and says whether it finished within
// `timeout`. A thread that is still blocked then is left behind (detached):
// the test has failed, and the process ends soon.
inline bool finishesWithin(std::chrono::milliseconds timeout, std::function<void()> work) {
  struct State {
    std::mutex mu;
    std::condition_variable cv;
    bool done = false;
  };
  auto state = std::make_shared<State>();
  std::thread([state, work = std::move(work)] {
    work();
    std::lock_guard lock(state->mu);
    state->done = true;
    state->cv.notify_all();
  }).detach();
  std::unique_lock lock(state->mu);
  return state->cv.wait_for(lock, timeout, [&] { return state->done; });
}

// Polls `ready` until it holds or `bound` has passed; says whether it held.
inline bool eventually(const std::function<bool()>& ready, std::chrono::milliseconds bound = std::chrono::seconds(15)) {
  for (auto deadline = std::chrono::steady_clock::now() + bound; std::chrono::steady_clock::now() < deadline;) {
    if (ready()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return ready();
}

// The whole file, or an empty text when it cannot be read.
inline std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace testing_i3
