#include "testing/tool_session.h"

#include <signal.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <thread>

#include "ipc/socket.h"
#include "testing/log_lines.h"
#include "testing/within.h"
#include "testing/scratch_folder.h"

namespace testing_i3 {

namespace {

constexpr int kLeakedFd = 7;  // open in the tool without close-on-exec

bool isWindowSubscription(const Request& r) { return r.type == ipc::I3Subscribe && r.payload == R"(["window"])"; }

// The state letter of a process or thread in /proc, and the fields after
// it; an empty text when it is gone.
std::string statAfterName(const std::string& path) {
  std::string stat = readFile(path + "/stat");
  size_t paren = stat.rfind(')');
  return paren == std::string::npos || stat.size() < paren + 3 ? "" : stat.substr(paren + 2);
}

}  // namespace

ToolSession::ToolSession(Scene scene) {
  dir_ = makeScratchFolder("i3swoop-session");
  writeProgram(program());
  fake.onRequest([this, scene](const Request& r) -> std::optional<std::string> {
    int index;
    {
      std::lock_guard lock(mu_);
      index = index_++;
    }
    std::optional<std::string> calm = answer(scene, r);
    return scene.fault ? scene.fault(r, index, calm) : calm;
  });
}

ToolSession::~ToolSession() {
  runs_.clear();
  std::error_code ignored;
  std::filesystem::remove_all(dir_, ignored);
}

std::optional<std::string> ToolSession::answer(const Scene& scene, const Request& r) {
  const bool isCommand = r.type == ipc::I3Command;
  if (r.type == ipc::I3GetTree) {
    std::unique_lock lock(mu_);
    bool first = trees_++ == 0;
    bool stray = !first && scene.stray && !redocked_;
    lock.unlock();
    Desktop desktop = first ? scene.before : stray ? *scene.stray : scene.after;
    desktop.wm = scene.wm;
    return ipc::encodeFrame(r.type, desktop.treeJson());
  }
  if (isCommand && r.payload.starts_with("[con_id=") && r.payload.find(" resize set ") != std::string::npos) {
    std::lock_guard lock(mu_);
    redocked_ = true;
  }
  if (r.type == ipc::I3GetWorkspaces) {
    if (!scene.workspacesAnswered) return std::nullopt;
    return ipc::encodeFrame(r.type, scene.before.workspacesJson());
  }
  if (r.type == ipc::I3Subscribe && r.payload == R"(["output"])" && (scene.wm == WM::Sway || scene.outputRefused)) {
    return ipc::encodeFrame(r.type, R"({"success":false})");
  }
  if (r.type == ipc::I3GetVersion) return ipc::encodeFrame(r.type, versionJson(scene.wm));
  if (r.type == ipc::I3GetOutputs) return ipc::encodeFrame(r.type, scene.before.outputsJson());
  if (!isCommand) return FakeI3::cannedReply(r);
  if (r.payload.starts_with("[con_id=")) return ipc::encodeFrame(r.type, scene.markReply);
  if (r.payload.find("resize") == std::string::npos) {
    std::this_thread::sleep_for(scene.showDelay);
    connectionsAtShowReply = fake.connections();
    return ipc::encodeFrame(r.type, scene.showReply);
  }
  return ipc::encodeFrame(r.type, kOk);
}

void ToolSession::start(const std::vector<std::string>& args, const RunStart& how) {
  const std::string run = std::to_string(runs_.size());
  ToolStart tool{.args = args,
                 .argv0 = how.argv0,
                 .inherit = !how.bare,
                 .env = fake.environment(),
                 .directory = dir_,
                 .input = how.stdinClosed ? "" : dir_ + "/stdin",
                 .outPath = dir_ + "/stdout." + run,
                 .errPath = how.errPath.empty() ? dir_ + "/stderr." + run : how.errPath,
                 .errOnOut = how.errOnOut,
                 .openFd = kLeakedFd,
                 .ignored = {SIGUSR1, SIGCHLD},
                 .blocked = {SIGUSR2},
                 .ownGroup = true,
                 .addressSpace = how.addressSpace};
  tool.env.push_back("I3SWOOP_TEST_PROBE=inherited");
  tool.env.insert(tool.env.end(), how.env.begin(), how.env.end());
  runs_.push_back(std::make_unique<ChildRun>(tool));
}

int ToolSession::finish(size_t n) {
  int status = run(n).wait(kRunBound);
  if (status == -1) run(n).kill();
  return status;
}

bool ToolSession::ended(size_t n) { return run(n).ended(); }
void ToolSession::kill(size_t n) { run(n).kill(); }
std::string ToolSession::out(size_t n) const { return run(n).out(); }
std::string ToolSession::err(size_t n) const { return run(n).err(); }
long ToolSession::peakRssKb(size_t n) const { return run(n).peakRssKb(); }

bool ToolSession::blocked(size_t n) {
  if (ended(n)) return false;
  std::error_code error;
  for (const auto& task : std::filesystem::directory_iterator("/proc/" + std::to_string(run(n).pid()) + "/task", error)) {
    if (!statAfterName(task.path().string()).starts_with('S')) return false;
  }
  return !error;
}

bool ToolSession::nothingLeft(size_t n) {
  return eventually([&] {
    if (!ended(n)) return false;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/proc", error)) {
      char state;
      int parent, group;
      std::string stat = statAfterName(entry.path().string());
      if (std::sscanf(stat.c_str(), "%c %d %d", &state, &parent, &group) == 3 && group == run(n).pid() &&
          state != 'Z') {
        return false;
      }
    }
    return true;
  }, kRunBound);
}

void ToolSession::writeProgram(const std::string& path) const {
  std::string rec = recordPath() + ".tmp";
  std::ofstream(path) << "#!/bin/bash\n"
                      << "for a in \"$@\"; do printf '[%s]\\n' \"$a\"; done > " << rec << "\n"
                      << "echo \"cwd $PWD\" >> " << rec << "\n"
                      << "echo \"probe $I3SWOOP_TEST_PROBE\" >> " << rec << "\n"
                      << "ls -l /proc/$$/fd >> " << rec << "\n"
                      << "grep -E '^Sig(Blk|Ign)' /proc/self/status >> " << rec << "\n"
                      << "mv " << rec << " " << recordPath() << "\n";
  std::filesystem::permissions(path, std::filesystem::perms::owner_all);
}

bool ToolSession::launched() const {
  return eventually([&] { return std::filesystem::exists(recordPath()); }, kRunBound);
}

std::string ToolSession::record() const { return readFile(recordPath()); }

std::string ToolSession::script(const std::string& name, const std::string& body) const {
  std::string path = dir_ + "/" + name;
  std::ofstream(path) << "#!/bin/sh\n" << body << "\n";
  std::filesystem::permissions(path, std::filesystem::perms::owner_all);
  return path;
}

int ToolSession::windowConnection(size_t nth) const {
  for (const auto& r : fake.requests()) {
    if (isWindowSubscription(r) && nth-- == 0) return r.connection;
  }
  throw std::runtime_error("no window subscription");
}

size_t ToolSession::windowSubscriptions() const {
  size_t n = 0;
  for (const auto& r : fake.requests()) n += isWindowSubscription(r);
  return n;
}

void ToolSession::sendWindowEvent(const std::string& payload, size_t nth) {
  fake.send(windowConnection(nth), ipc::encodeFrame(kWindowEventFrame, payload));
}

bool ToolSession::newWindow(int64_t id, size_t nth, const std::string& event) {
  sendWindowEvent(event.empty() ? windowEvent({.id = id}) : event, nth);
  return marked(id);
}

bool ToolSession::marked(int64_t id) const {
  return eventually([&] {
    for (const auto& c : commands()) {
      if (c.starts_with("[con_id=" + std::to_string(id) + "], mark ")) return true;
    }
    return false;
  }, kRunBound);
}

std::vector<Request> ToolSession::requestsFrom(int first) const {
  std::vector<Request> out;
  for (const auto& r : fake.requests()) {
    if (r.connection >= first) out.push_back(r);
  }
  return out;
}

bool ToolSession::passesOver(const std::string& event) {
  size_t before = logTexts(err()).size();
  sendWindowEvent(event);
  return eventually([&] { return logTexts(err()).size() == before + 1; }, kRunBound);
}

}  // namespace testing_i3
