#include "testing/decided.h"

#include <algorithm>
#include <stdexcept>

#include "cli.h"
#include "commands.h"
#include "options.h"
#include "position.h"
#include "toggle.h"

namespace testing_i3 {

Decided decided(const Desktop& desktop, const DecisionOf& decide, const Answers& answers) {
  Decided out;
  auto root = desktop.tree();
  const WindowManager& wm = windowManagerOf(*root);
  Known known{.root = root.get(), .interrupted = answers.interrupted};
  out.plan = settle(known, [&](Known& k) { return decide(k, wm); }, [&](const Need& need, Known& into) {
    switch (need.kind) {
      case Need::Outputs:
        out.asked.push_back("outputs");
        into.outputs = desktop.outputs();
        break;
      case Need::Workspaces:
        out.asked.push_back("workspaces");
        into.workspaces = desktop.workspaces();
        break;
      case Need::OthersTurns:
        into.others = Others{};
        for (const std::string& mark : need.marks) {
          if (std::ranges::find(answers.busy, mark) == answers.busy.end()) into.others->marks.push_back(mark);
        }
        if (into.others->marks.empty()) break;
        out.asked.push_back("tree");
        into.others->root = (answers.fresh ? *answers.fresh : desktop).tree();
        break;
    }
  });
  for (const Message& message : out.plan.messages) out.sent.push_back(commandText(message, wm));
  return out;
}

Settings settingsFor(const std::vector<std::string>& options) {
  std::vector<std::string> args = options;
  args.insert(args.end(), {"--", "xterm"});
  auto parsed = parseOptions(args);
  if (!parsed) throw std::runtime_error(parsed.error().text);
  auto pos = positionCode(parsed->position);
  if (!pos) throw std::runtime_error("unknown position " + parsed->position);
  return settingsOf(*parsed, *pos, parsed->args);
}

Decided pressed(const Desktop& desktop, const std::vector<std::string>& options, const Answers& answers) {
  const Settings settings = settingsFor(options);
  return decided(
      desktop, [&](Known& known, const WindowManager& wm) { return decidePress(known, settings, wm); }, answers);
}

std::vector<std::string> trace(const Decided& d) {
  std::vector<std::string> out;
  for (const std::string& asked : d.asked) out.push_back(asked);
  for (const std::string& note : d.plan.notes) out.push_back("log: " + note);
  if (d.plan.stop) out.push_back("stop: " + *d.plan.stop);
  for (const std::string& sent : d.sent) out.push_back(sent);
  if (d.plan.adopts) out.push_back("take " + std::to_string(*d.plan.adopts));
  if (d.plan.launches) out.push_back("launch");
  return out;
}

}  // namespace testing_i3
