#include "testing/decided.h"

#include <algorithm>
#include <stdexcept>

#include "cli.h"
#include "commands.h"
#include "options.h"
#include "position.h"

namespace testing_i3 {

Decided decided(const Desktop& desktop, const DecisionOf& decide, const Answers& answers) {
  Decided out;
  auto root = desktop.tree();
  const WindowManager& wm = windowManagerOf(*root);
  Known known{.root = root.get()};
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

}  // namespace testing_i3
