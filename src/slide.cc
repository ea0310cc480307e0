#include "slide.h"

#include <algorithm>
#include <cmath>

#include "position.h"
#include "where.h"

namespace {

// A show slows as it comes to its dock; a hide sets off slowly and speeds
// away. One is the other backwards in time, so a slide reversed part way
// goes back the way it came.
double easeOut(double t) { return 1 - std::pow(1 - t, 3); }
double easeIn(double t) { return t * t * t; }

// The coordinate of a rect that a slide across `edge` moves, and the one it
// leaves as it is.
bool acrossY(int64_t edge) { return edge == TOP || edge == BOTTOM; }
int64_t& acrossEdge(ipc::Rect& r, int64_t edge) { return acrossY(edge) ? r.Y : r.X; }
int64_t acrossEdge(const ipc::Rect& r, int64_t edge) { return acrossY(edge) ? r.Y : r.X; }
int64_t alongEdge(const ipc::Rect& r, int64_t edge) { return acrossY(edge) ? r.X : r.Y; }

bool overlap(const ipc::Rect& a, const ipc::Rect& b) {
  return a.X < b.X + b.Width && b.X < a.X + a.Width && a.Y < b.Y + b.Height && b.Y < a.Y + a.Height;
}

// The rect that covers both.
ipc::Rect spanning(const ipc::Rect& a, const ipc::Rect& b) {
  const int64_t x = std::min(a.X, b.X), y = std::min(a.Y, b.Y);
  return {x, y, std::max(a.X + a.Width, b.X + b.Width) - x, std::max(a.Y + a.Height, b.Y + b.Height) - y};
}

Outputs outputsOf(ipc::I3Node& root) {
  Outputs out;
  for (const ipc::I3Node* node : root.Descendents()) {
    if (node->Type == "output" && node->Name != "__i3") out.emplace_back(node->Name, node->Rect);
  }
  return out;
}

// Where a window that stands at `frame` on a workspace covering `area`
// stands docked, as far as that can be told: at the edge its outer side lies
// on, or nearest to within a gap's reach.
std::optional<int64_t> edgeAt(const ipc::Rect& frame, const ipc::Rect& area) {
  constexpr int64_t kGapReach = 64;
  const std::pair<int64_t, int64_t> distances[] = {
      {TOP, frame.Y - area.Y},
      {BOTTOM, area.Y + area.Height - (frame.Y + frame.Height)},
      {LEFT, frame.X - area.X},
      {RIGHT, area.X + area.Width - (frame.X + frame.Width)},
  };
  auto nearest = std::ranges::min_element(distances, {}, [](const auto& d) { return std::abs(d.second); });
  if (std::abs(nearest->second) > kGapReach) return std::nullopt;
  return nearest->first;
}

// Where along its course the window at `frame` stands, for `m`: from 0 at
// its start to 1 at its end; none when it is not on that course at all.
std::optional<double> alongCourse(const Motion& m, const ipc::Rect& frame) {
  const ipc::Rect parked = parkedOf(m), docked = dockedOf(m);
  if (frame.Width != m.width || frame.Height != m.height) return std::nullopt;
  if (alongEdge(frame, m.dock.edge) != alongEdge(docked, m.dock.edge)) return std::nullopt;
  const double span = static_cast<double>(acrossEdge(parked, m.dock.edge) - acrossEdge(docked, m.dock.edge));
  const double out = (acrossEdge(frame, m.dock.edge) - acrossEdge(docked, m.dock.edge)) / span;
  if (!(out >= 0 && out <= 1)) return std::nullopt;
  // Where its curve passes there: the inverse of the easing.
  return m.in ? 1 - std::cbrt(out) : std::cbrt(out);
}

struct Found {
  const ipc::I3Node* window;
  const ipc::I3Node* workspace;
};

Found find(ipc::I3Node& root, const Target& target) {
  ipc::I3Node* window = target.markName.empty() ? root.FindID(target.id) : root.FindMarked(target.markName);
  return {window, window ? workspaceOf(*window) : nullptr};
}

bool isOwn(const ipc::I3Node& window, const Settings& settings) {
  return std::ranges::find(window.Marks, settings.markName) != window.Marks.end();
}

// The motion of `act`, where it slides.
std::optional<Motion> motionOf(const Act& act, ipc::I3Node& root, const Settings& settings, const WindowManager& wm,
                               std::optional<Interrupted> interrupted) {
  const Found found = find(root, act.window);
  if (found.window == nullptr) return std::nullopt;
  const ipc::Rect frame = found.window->Frame();
  const bool own = isOwn(*found.window, settings);
  // Where it comes to stand docked, or stands docked now.
  const ipc::I3Node* on = act.verb == Verb::Show ? workspaceNamed(root, act.on) : found.workspace;
  if (on == nullptr || on->Name == "__i3_scratch") return std::nullopt;
  Motion m{.window = act.window};
  if (own) {
    auto dock = dockRect(on->Rect, settings);
    if (!dock) return std::nullopt;
    m.dock = Dock{on->Name, *dock, settings.pos};
  } else {
    auto edge = edgeAt(frame, on->Rect);
    if (!edge) return std::nullopt;
    m.dock = Dock{on->Name, frame, *edge};
  }
  const ipc::I3Node* output = outputHolding(on);
  if (output == nullptr) return std::nullopt;
  m.output = output->Rect;
  m.width = frame.Width;
  m.height = frame.Height;
  switch (act.verb) {
    case Verb::Show:
      if (!act.to) return std::nullopt;
      m.in = m.shows = true;
      // A show that docks it again gives it the dock's size.
      m.sizing = wm.slideSizesEveryStep ? Motion::Sizing::Every
                 : act.redock           ? Motion::Sizing::First
                                        : Motion::Sizing::None;
      if (act.redock) m.width = act.to->Width, m.height = act.to->Height;
      return m;
    case Verb::Return:
      if (!own) return std::nullopt;
      m.in = true;
      if (auto at = alongCourse(m, frame)) m.from = *at;
      return m;
    case Verb::Toggle:
    case Verb::Hide: {
      m.in = false;
      if (!own) return m;
      // One that its user moved off its dock hides at once.
      if (standsDocked(frame, m.dock.rect, m.dock.edge)) return m;
      if (!interrupted) return std::nullopt;
      auto at = alongCourse(m, frame);
      if (!at) return std::nullopt;
      m.from = *at;
      return m;
    }
    default: return std::nullopt;
  }
}

Act at(Verb verb, const Target& window, const ipc::Rect& rect) { return {.verb = verb, .window = window, .to = rect}; }

}  // namespace

int64_t stepCount(int64_t ms) { return std::max<int64_t>(2, ms * 60 / 1000 + 1); }

ipc::Rect dockedOf(const Motion& m) { return flushAt(m.dock.rect, m.dock.edge, m.width, m.height); }

ipc::Rect parkedOf(const Motion& m) {
  ipc::Rect parked = dockedOf(m);
  switch (m.dock.edge) {
    case TOP: parked.Y = m.output.Y - m.height + 1; break;
    case BOTTOM: parked.Y = m.output.Y + m.output.Height - 1; break;
    case LEFT: parked.X = m.output.X - m.width + 1; break;
    default: parked.X = m.output.X + m.output.Width - 1; break;
  }
  return parked;
}

Message stepMessage(const Slide& slide, int64_t k) {
  Message message;
  const double steps = static_cast<double>(slide.steps);
  for (const Motion& m : slide.motions) {
    // A show's first step stands at its start; any other first step is
    // already on its way.
    const bool startsThere = m.in && m.shows;
    const double t = m.from + (1 - m.from) * (startsThere ? k / std::max(1.0, steps - 1) : (k + 1) / steps);
    const double p = m.in ? easeOut(std::min(t, 1.0)) : easeIn(std::min(t, 1.0));
    const ipc::Rect start = m.in ? parkedOf(m) : dockedOf(m), end = m.in ? dockedOf(m) : parkedOf(m);
    ipc::Rect now = start;
    acrossEdge(now, m.dock.edge) += std::lround((acrossEdge(end, m.dock.edge) - acrossEdge(start, m.dock.edge)) * p);
    if (startsThere && k == 0) message.acts.push_back({.verb = Verb::Show, .window = m.window});
    const bool sizes = m.sizing == Motion::Sizing::Every || (m.sizing == Motion::Sizing::First && k == slide.firstStep);
    message.acts.push_back(at(sizes ? Verb::Dock : Verb::Move, m.window, now));
    if (!m.in && k + 1 == slide.steps) message.acts.push_back({.verb = Verb::Hide, .window = m.window});
  }
  if (k == slide.firstStep) message.acts.insert(message.acts.end(), slide.alongside.begin(), slide.alongside.end());
  return message;
}

Motion withSizeIn(Motion motion, ipc::I3Node& root) {
  if (const ipc::I3Node* window = find(root, motion.window).window) {
    motion.width = window->Frame().Width;
    motion.height = window->Frame().Height;
  }
  return motion;
}

std::optional<std::string> meetsAnother(const Motion& m, std::string_view output, const Outputs& outputs) {
  const ipc::Rect course = spanning(parkedOf(m), dockedOf(m));
  for (const auto& [name, rect] : outputs) {
    if (name == output || !overlap(course, rect)) continue;
    return std::string(positionKeyword(m.dock.edge)) + " edge of " + std::string(output) + " meets " + name + ": " +
           (m.in ? "showing" : "hiding") + " without a slide";
  }
  return std::nullopt;
}

Slid slideOf(const Message& message, ipc::I3Node& root, const Settings& settings, const WindowManager& wm,
             std::optional<Interrupted> interrupted) {
  Slid out;
  Slide slide{.steps = stepCount(settings.slide)};
  const Outputs outputs = outputsOf(root);
  double from = 0;
  for (const Act& act : message.acts) {
    auto m = motionOf(act, root, settings, wm, interrupted);
    if (m) {
      const std::string_view output = outputOf(workspaceNamed(root, m->dock.workspace));
      if (auto note = meetsAnother(*m, output, outputs)) {
        out.notes.push_back(*note);
        m.reset();
      }
    }
    if (!m) {
      slide.alongside.push_back(act);
      continue;
    }
    from = std::max(from, m->from);
    slide.motions.push_back(*m);
  }
  if (slide.motions.empty()) return out;
  // A slide taken over part way takes what is left of its course.
  if (from > 0) slide.steps = std::max<int64_t>(1, std::lround((1 - from) * static_cast<double>(slide.steps - 1)));
  out.slide = std::move(slide);
  return out;
}

Decision slid(Decision decision, const Known& known, const Settings& settings, const WindowManager& wm) {
  auto* plan = std::get_if<Plan>(&decision);
  if (plan == nullptr || settings.slide == 0 || plan->messages.size() != 1 || plan->stop) return decision;
  Slid spread = slideOf(plan->messages.front(), *known.root, settings, wm, known.interrupted);
  plan->notes.insert(plan->notes.end(), spread.notes.begin(), spread.notes.end());
  plan->slide = std::move(spread.slide);
  return decision;
}
