#include "commands.h"

#include "mark.h"

namespace {

std::string criterion(const Target& window, const WindowManager& wm) {
  if (!window.markName.empty()) return markCriterion(window.markName, wm);
  return "[con_id=" + std::to_string(window.id) + "]";
}

std::string moveTo(const ipc::Rect& to) {
  return "move absolute position " + std::to_string(to.X) + "px " + std::to_string(to.Y) + "px";
}

// "resize set W px H px" and "move absolute position Xpx Ypx", joined by `separator`.
std::string resizeAndMove(const ipc::Rect& to, std::string_view separator) {
  return "resize set " + std::to_string(to.Width) + " px " + std::to_string(to.Height) + " px" +
         std::string(separator) + moveTo(to);
}

// The first placement. On i3 it is one list after the criterion, across
// line ends, byte for byte the tool's own text. sway ends the list at a line
// end (the rest would act on the focused window, and a show without the
// criterion hides whatever drop-down stands shown), and resizes a tiled
// window as a tile: there it stays on one line and floats the window first.
std::string placement(const std::string& selects, const ipc::Rect& to, const WindowManager& wm) {
  if (!wm.listEndsAtLineEnd) {
    return selects + ", \n\t\t\t" + resizeAndMove(to, ",\n\t\t\t") + ",\n\t\t\tmove scratchpad,\n\t\t\tscratchpad show";
  }
  return selects + (wm.resizesTiles ? ", floating enable, " : ", ") + resizeAndMove(to, ", ") +
         ", move scratchpad, scratchpad show";
}

// The dock that a show or focus brings along, where it moves the window.
std::string docking(const Act& act) {
  return act.redock && act.to ? ", " + resizeAndMove(*act.to, ", ") : "";
}

}  // namespace

std::string markCriterion(std::string_view markName, const WindowManager& wm) {
  return "[con_mark=" + wm.quote(markPattern(markName)) + "]";
}

std::string actText(const Act& act, const WindowManager& wm) {
  const std::string selects = criterion(act.window, wm);
  switch (act.verb) {
    case Verb::Show:
    case Verb::Toggle: return selects + ", scratchpad show" + docking(act);
    case Verb::Focus: return selects + ", focus" + docking(act);
    // -x hides by the mark, after a comma; the other hides go by the container.
    case Verb::Hide: return selects + (act.window.markName.empty() ? " " : ", ") + "move scratchpad";
    case Verb::Dock: return selects + " " + resizeAndMove(act.to.value_or(ipc::Rect{}), ", ");
    case Verb::Move:
    case Verb::Return: return selects + " " + moveTo(act.to.value_or(ipc::Rect{}));
    case Verb::Mark: return selects + ", mark " + wm.quote(act.mark);
    case Verb::Place: return placement(selects, act.to.value_or(ipc::Rect{}), wm);
    case Verb::Shrink: return selects + " resize shrink height";
    case Verb::Narrow: return selects + " resize shrink width";
  }
  return selects;
}

std::string commandText(const Message& message, const WindowManager& wm) {
  std::string text;
  for (const Act& act : message.acts) {
    if (!text.empty()) text += "; ";
    text += actText(act, wm);
  }
  return text;
}
