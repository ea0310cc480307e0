/*
 * Turns a failed std::thread construction into an error Result; an exception inside `body` is
 * beyond this catch.
 */
#include "thread.h"

#include <string>
#include <system_error>
#include <thread>

Result<void> startThread(std::function<void()> body) {
  try {
    std::thread(std::move(body)).detach();
  } catch (const std::system_error& error) {
    return fail(std::string("can't start a thread: ") + error.what());
  }
  return {};
}
