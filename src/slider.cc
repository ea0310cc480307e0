#include "slider.h"

#include <memory>
#include <thread>

#include "commands.h"
#include "ipc/command.h"
#include "ipc/events.h"
#include "ipc/subscribe.h"
#include "ipc/tree.h"
#include "slide.h"
#include "stop.h"

namespace {

// A connection that hears of the window manager's shutdown: whether a lost
// connection is i3 restarting in place, which it says beforehand.
std::unique_ptr<ipc::IPCSocket> shutdownWatch(const WindowManager& wm) {
  if (wm.lossEndsWatch) return nullptr;
  auto socket = ipc::GetIPCSocket();
  if (!socket || !ipc::subscribeNamed(**socket, R"(["shutdown"])")) return nullptr;
  return std::move(*socket);
}

bool restarting(ipc::IPCSocket* watch) {
  if (watch == nullptr) return false;
  for (;;) {
    auto message = watch->recv();
    if (!message) return false;
    if (!message->IsEvent || message->Type != ipc::I3ShutdownEvent) continue;
    auto details = ipc::decodeDetails(message->Type, message->Payload);
    return details && ipc::restartsInPlace(*details);
  }
}

bool anyResizes(const Slide& slide) {
  for (const Motion& m : slide.motions) {
    if (m.sizing != Motion::Sizing::None) return true;
  }
  return false;
}

}  // namespace

SlideEnd sendSlide(const Slider& slider, Slide slide, std::chrono::steady_clock::time_point start,
                   const std::function<void()>& meanwhile, const std::function<void()>& afterFirst) {
  const SlideTurn turn =
      slider.markName.empty() || slide.motions.empty() ? SlideTurn() : slider.turns.forSlide(slider.markName, slide.motions.front().in);
  ipc::IPCSocket* socket = &slider.socket;
  std::unique_ptr<ipc::IPCSocket> again, watch;
  std::string last;
  for (int64_t k = slide.firstStep; k < slide.steps; ++k) {
    const bool first = k == slide.firstStep;
    if (!first) {
      std::this_thread::sleep_until(start + stepDeadline(k));
      if (turn.takenOver()) return SlideEnd::TakenOver;
    }
    const std::string command = commandText(stepMessage(slide, k), slider.wm);
    // The end of an eased slide moves less than a pixel a step: a step that
    // stands where the last one did is not worth a request.
    if (command == last) continue;
    last = command;
    auto sent = ipc::Command(*socket, command, first ? meanwhile : nullptr);
    if (sent.error && sent.error->kind != ErrorKind::Command) {
      if (!restarting(watch.get()) || !(again = ipc::dialUntil(socket->path, std::chrono::steady_clock::now() + ipc::kBackFromRestart))) {
        fatalStop("lost the connection to " + std::string(slider.wm.name) + " in the middle of a slide");
      }
      // Back from a restart: what is left of the slide goes on.
      socket = again.get();
      watch = shutdownWatch(slider.wm);
      continue;
    }
    if (!sent.success) logLine("ERROR " + command);
    if (!first) continue;
    if (afterFirst) afterFirst();
    // The size the window came out at, where the first step gave it one.
    if (slider.wm.sizesAtOnce && anyResizes(slide)) {
      if (auto tree = ipc::GetTree(*socket)) {
        for (Motion& m : slide.motions) m = withSizeIn(m, **tree);
      }
    }
    watch = shutdownWatch(slider.wm);
  }
  return SlideEnd::Done;
}
